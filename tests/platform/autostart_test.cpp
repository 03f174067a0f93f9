// XDG autostart entries on temporary configuration folders: one entry per name, its
// command starts the program once with every character of the paths kept as it is.
#include "autostart.h"

#include "support/run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The Exec value split into arguments the way a desktop session does it.
std::vector<std::string> execArguments(const std::string &file)
{
    // Finds the first Exec key that follows a newline. For "\nExec=a b\n" with begin 0, the next
    // newline is at 9, so substr(6, 9-0-6) gives "a b".
    const auto begin = file.find("\nExec=");
    std::string line = file.substr(begin + 6, file.find('\n', begin + 1) - begin - 6);
    std::string value; // string-value escapes first
    for (size_t i = 0; i < line.size(); ++i)
        value += (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') ? line[i++] : line[i];
    std::vector<std::string> args;
    std::string current;
    bool quoted = false, any = false;
    // Inside quotes a backslash escapes the next character; a quote toggles quoting and marks an
    // argument as present; "%%" becomes "%"; only an unquoted space ends an argument.
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted && c == '\\' && i + 1 < value.size())
            current += value[++i];
        else if (c == '"')
            quoted = !quoted, any = true;
        else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%')
            current += value[i++];
        else if (c == ' ' && !quoted) {
            // The flag keeps an empty quoted argument such as "", while runs of plain spaces add
            // nothing.
            if (any || !current.empty())
                args.push_back(current);
            current.clear();
            any = false;
        } else
            current += c;
    }
    if (any || !current.empty())
        args.push_back(current);
    return args;
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place and returns this buffer, which is copied into root
        // while it is still in scope.
        char pattern[] = "/tmp/velano-autostart-XXXXXX";
        root = mkdtemp(pattern);
        // With both variables under root, machine-wide entries land in root/system/autostart and
        // per-user ones in root/user/autostart.
        setenv("XDG_CONFIG_DIRS", (root / "system").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "user").c_str(), 1);
    }
    void TearDown() override
    {
        // Write access on root is added back so that remove_all can delete what a test left.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
        unsetenv("XDG_CONFIG_DIRS");
        unsetenv("XDG_CONFIG_HOME");
    }
    std::vector<fs::path> entries(const fs::path &folder) const
    {
        std::vector<fs::path> found;
        if (fs::exists(folder))
            for (const auto &entry : fs::directory_iterator(folder))
                found.push_back(entry.path());
        return found;
    }

    fs::path root;
    // The object is made when the fixture is constructed; the XDG variables are set only later, in
    // SetUp.
    std::unique_ptr<Autostart> autostart = makeAutostart();
};

TEST_F(AutostartTest, MachineWideEntryIsOneDesktopFileWithTheQuotedProgramAndDelay)
{
    const fs::path folder = root / "system/autostart";
    ASSERT_TRUE(autostart->setEntry("Tomsel", "/opt/booth/Tomsel", {"-delay"}, false, true));
    // A second identical call must still leave exactly one file.
    ASSERT_TRUE(autostart->setEntry("Tomsel", "/opt/booth/Tomsel", {"-delay"}, false, true));
    ASSERT_EQ(entries(folder), std::vector<fs::path>{folder / "Tomsel.desktop"});
    const std::string text = readAll(folder / "Tomsel.desktop");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\"/opt/booth/Tomsel\" \"-delay\""), std::string::npos) << text;
    EXPECT_TRUE(entries(root / "user/autostart").empty());

    // Passing true as the fourth argument with an empty program removes the entry.
    ASSERT_TRUE(autostart->setEntry("Tomsel", "", {}, true, true));
    EXPECT_TRUE(entries(folder).empty());
    EXPECT_TRUE(autostart->setEntry("Tomsel", "", {}, true, true)); // nothing to remove
}

TEST_F(AutostartTest, PerUserEntryGoesToTheUsersFolder)
{
    ASSERT_TRUE(autostart->setEntry("Tomsel", "/opt/booth/Tomsel", {"-delay"}, false, false));
    EXPECT_TRUE(fs::exists(root / "user/autostart/Tomsel.desktop"));
    EXPECT_FALSE(fs::exists(root / "system/autostart"));
}

// The command as the session runs it: the entry disappears, then the program starts with
// exactly its arguments, whatever characters its path holds.
TEST_F(AutostartTest, CommandRemovesTheEntryThenRunsTheProgramOnceWithPathsKeptIntact)
{
    // The folder name holds a shell variable, backquotes, double quotes, a percent sign, a
    // backslash and a semicolon followed by a command. Each of these must reach the program
    // literally.
    const fs::path folder = root / "odd $HOME `x` \"q\" 100% a\\b; touch pwned";
    fs::create_directories(folder);
    const fs::path program = folder / "Tomsel";
    const fs::path marker = root / "ran.txt";
    {
        std::ofstream out(program);
        // The script appends each argument followed by "|" to the marker, so "-delay|" shows
        // exactly one run with exactly one argument.
        out << "#!/bin/sh\nprintf '%s|' \"$@\" >> '" << marker.string() << "'\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(autostart->setEntry("Tomsel", program.string(), {"-delay"}, false, true));
    const fs::path entry = root / "system/autostart/Tomsel.desktop";

    // The parsed arguments are run directly, without a shell around the Exec value.
    const testing::RunResult result = testing::run(execArguments(readAll(entry)));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAll(marker), "-delay|");
    EXPECT_FALSE(fs::exists(entry));
    // The "; touch pwned" part of the path must not have run as a command in the current
    // directory.
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(AutostartTest, NoWriteAccessFailsAndNamesLeavingTheFolderAreRefused)
{
    // A file where the folder would be: no entry can be written, whoever runs the test.
    fs::create_directories(root / "system");
    std::ofstream(root / "system/autostart") << "not a folder";
    EXPECT_FALSE(autostart->setEntry("Tomsel", "/opt/booth/Tomsel", {"-delay"}, false, true));
    // A name with ".." is refused even for the per-user folder, and a newline in the program path
    // is refused as well, since it would split the Exec line.
    EXPECT_FALSE(autostart->setEntry("../Tomsel", "/opt/booth/Tomsel", {"-delay"}, false, false));
    EXPECT_FALSE(autostart->setEntry("Tomsel", "/opt/booth/Tom\nsel", {"-delay"}, false, false));
    // The refused ".." name must not have placed a file one level above the user's autostart
    // folder.
    EXPECT_FALSE(fs::exists(root / "user/Tomsel.desktop"));
}

TEST_F(AutostartTest, AnEntryThatCannotBeDeletedFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may delete from a read-only folder";
    const fs::path folder = root / "system/autostart";
    ASSERT_TRUE(autostart->setEntry("Tomsel", "/opt/booth/Tomsel", {"-delay"}, false, true));
    // Read and search access without write access, so the entry inside the folder cannot be
    // unlinked.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(autostart->setEntry("Tomsel", "", {}, true, true));
    // Write access is restored before the check, because TearDown only adds access back on root.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(folder / "Tomsel.desktop"));
}

} // namespace
} // namespace velano
