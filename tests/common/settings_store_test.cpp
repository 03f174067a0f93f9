// The settings store as operators and accidents treat it: a linked "config.ini", a huge
// one, secrets in it, modes set by hand, and a lock held by a program that stopped.
#include "atomic_file.h"
#include "counters.h"
#include "inifile.h"
#include "registry.h"
#include "scrambler.h"
#include "secret_box.h"
#include "settings.h"

#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

namespace velano {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

mode_t modeOf(const fs::path &path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Moves a file's times back, as if it were written long ago (a kept parse is trusted
// only for a file that has not just changed).
void age(const fs::path &path)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - 1h);
}

class SettingsStore : public ::testing::Test {
protected:
    fs::path config() const { return home.file("config.ini"); }
    testing::RunResult tool(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--home", home.home().string()});
        return testing::runTool(args);
    }
    testing::TempHome home;
};

// The programs that write "config.ini", each in a process of its own.
struct Writer {
    const char *name;
    std::vector<std::string> args;
    int status = 0; // the doctor finds a bare installation wanting
};

class LinkedSettings : public SettingsStore, public ::testing::WithParamInterface<Writer> {};

TEST_P(LinkedSettings, StayALinkAndTheTargetTakesTheWrite)
{
    const fs::path shared = home.root() / "backup/config.ini";
    fs::create_directories(shared.parent_path());
    home.write("../backup/config.ini", "[options]\r\nStayOnTop=0\r\n");
    fs::create_symlink("../backup/config.ini", config());

    const testing::RunResult result = tool(GetParam().args);
    EXPECT_EQ(result.status, GetParam().status) << result.out << result.err;

    EXPECT_TRUE(fs::is_symlink(config()));
    EXPECT_EQ(fs::read_symlink(config()), "../backup/config.ini");
    EXPECT_NE(home.read("../backup/config.ini"), "[options]\r\nStayOnTop=0\r\n") << "the target took the write";
    // The temporary file was made beside the target, and nothing was left there.
    for (const auto &entry : fs::directory_iterator(home.home()))
        EXPECT_EQ(entry.path().filename().string().find(".config.ini."), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Programs, LinkedSettings,
                         ::testing::Values(Writer{"Tool", {"ini", "set", "skin", "demo"}},
                                           Writer{"Counters", {"counters", "count-sheets", "1"}},
                                           Writer{"Admin", {"admin", "load"}}, Writer{"Booth", {"replay"}},
                                           Writer{"Doctor", {"doctor"}, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsStore, ALinkLoopIsAClearErrorNotAFileOfDefaults)
{
    fs::create_symlink("loop.ini", config());
    fs::create_symlink("config.ini", home.file("loop.ini"));
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"ini", "set", "skin", "demo"}, {"ini", "get", "skin"}}) {
        const testing::RunResult result = tool(args);
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.err.find("symbolic link that leads round in a loop"), std::string::npos)
            << args[0] << " " << args[1] << ": " << result.out << result.err;
    }
    // The admin says the settings could not be loaded and names the cause in the log.
    EXPECT_NE(tool({"admin", "load"}).status, 0);
    std::string log;
    for (const auto &day : fs::directory_iterator(home.file("logs")))
        log += home.read("logs/" + day.path().filename().string());
    EXPECT_NE(log.find("symbolic link that leads round in a loop"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_symlink(config())) << "the loop is left for the operator to mend";
    EXPECT_THROW(IniFile(config()).write("options", "skin", "demo"), std::runtime_error);
}

TEST_F(SettingsStore, ATargetInAFolderThatCannotBeWrittenIsAClearError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    fs::create_directories(home.root() / "locked");
    home.write("../locked/config.ini", "[options]\r\n");
    fs::permissions(home.root() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_symlink("../locked/config.ini", config());
    try {
        IniFile(config()).write("options", "skin", "demo");
        ADD_FAILURE() << "the write went through";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find("the target of the link " + config().string()), std::string::npos)
            << error.what();
    }
    fs::permissions(home.root() / "locked", fs::perms::owner_all);
}

TEST_F(SettingsStore, AHugeFileIsRefusedByNameAndLimitBeforeItIsRead)
{
    home.write("config.ini", "[options]\r\n");
    fs::resize_file(config(), 200u << 20); // sparse: no disk space, no time to write
    try {
        IniFile(config()).load();
        ADD_FAILURE() << "the file was read";
    } catch (const IniFileTooLarge &error) {
        EXPECT_EQ(std::string(error.what()), config().string() +
                                                 " is 200 MB, larger than the 4 MB a settings file may be: it is "
                                                 "not read");
    }
    EXPECT_THROW(IniFile(config()).write("options", "skin", "demo"), IniFileTooLarge);
    getfieldbyini("skin", "demo"); // logs the fault
    EXPECT_EQ(fs::file_size(config()), 200u << 20) << "nothing was written";

    const testing::RunResult set = tool({"ini", "set", "skin", "demo"});
    EXPECT_NE(set.status, 0);
    EXPECT_NE(set.err.find("larger than the 4 MB a settings file may be"), std::string::npos) << set.err;
}

// The booth starts on a huge file with its configuration fault, not a frozen screen.
TEST_F(SettingsStore, AHugeFileIsTheBoothsConfigurationFault)
{
    home.write("config.ini", "[options]\r\n");
    fs::resize_file(config(), 200u << 20);
    const testing::RunResult replay = tool({"replay"});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(replay.out.find("status 7\n"), std::string::npos) << replay.out;
    EXPECT_EQ(fs::file_size(config()), 200u << 20);
}

TEST_F(SettingsStore, AnUnchangedFileIsParsedOnceAndAChangedOneAgain)
{
    home.write("config.ini", "[options]\r\nskin=demo\r\n");
    age(config());
    const auto first = IniFile(config()).document();
    EXPECT_EQ(IniFile(config()).document(), first) << "the kept parse is used";
    EXPECT_EQ(first->value("options", "skin"), "demo");

    // Another program changes the file: the next read sees it.
    home.write("config.ini", "[options]\r\nskin=blue\r\n");
    EXPECT_EQ(IniFile(config()).read("options", "skin"), "blue");
    // Changed again at once, to the same size and maybe within one tick of the file
    // system's clock: still seen, because a fresh file's parse is not kept.
    home.write("config.ini", "[options]\r\nskin=pink\r\n");
    EXPECT_EQ(IniFile(config()).read("options", "skin"), "pink");
}

TEST_F(SettingsStore, NewFilesArePrivateAndAnOperatorsModeStays)
{
    ::umask(022);
    setfieldbyini("skin", "demo", false);
    EXPECT_EQ(modeOf(config()), 0600u);
    fs::permissions(config(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    setfieldbyini("skin", "blue", false);
    EXPECT_EQ(modeOf(config()), 0640u);

    setfieldbyini("passd", "4812", true, kOptions, true, kBoothProduct, true);
    const fs::path registry = registryFile(RegistryHive::CurrentUser, productRegistryKey(kBoothProduct));
    EXPECT_EQ(modeOf(registry), 0600u);
    fs::permissions(registry, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    setfieldbyini("passd", "4813", true, kOptions, true, kBoothProduct, true);
    EXPECT_EQ(modeOf(registry), 0640u);
}

TEST_F(SettingsStore, SecretsAreEncryptedUnderTheInstallationsKey)
{
    setfieldbyini("email_passi", "tajne hasło", true);
    const std::string stored = IniFile(config()).read("options", "email_passi");
    EXPECT_EQ(stored.rfind("AES:", 0), 0u) << stored;
    EXPECT_EQ(unscramble(stored), "") << "no longer reversible without the key";
    EXPECT_EQ(getfieldbyini("email_passi", "", true), "tajne hasło");
    EXPECT_EQ(modeOf(secretKeyPath()), 0600u);

    // The file copied to another installation gives the password away no more.
    testing::TempHome other;
    other.write("config.ini", "[options]\r\nemail_passi=" + stored + "\r\n");
    EXPECT_EQ(getfieldbyini("email_passi", "(none)", true), "(none)");
}

struct OldSecret {
    const char *name;
    const char *key;
    std::string stored; // as an older version left it
    const char *plain;
};

class OldSecrets : public SettingsStore, public ::testing::WithParamInterface<OldSecret> {};

TEST_P(OldSecrets, StillReadAndAreStoredEncrypted)
{
    const OldSecret &old = GetParam();
    home.write("config.ini", "[options]\r\n" + std::string(old.key) + "=" + old.stored + "\r\n");
    EXPECT_EQ(getfieldbyini(old.key, "", true), old.plain);
    const std::string now = IniFile(config()).read("options", old.key);
    EXPECT_EQ(now.rfind("AES:", 0), 0u) << now;
    EXPECT_EQ(getfieldbyini(old.key, "", true), old.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, OldSecrets,
    ::testing::Values(OldSecret{"ScrambledEmailPassword", "email_passi", scramble("stare hasło"), "stare hasło"},
                      OldSecret{"SmsPasswordInClear", "pass_sms", "5f4dcc3b5aa765d61d8327deb882cf99",
                                "5f4dcc3b5aa765d61d8327deb882cf99"}),
    [](const auto &info) { return std::string(info.param.name); });

// A program that took the settings' lock and was stopped (Ctrl-Z in a shell).
class StoppedHolder {
public:
    explicit StoppedHolder(const fs::path &config)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open((config.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            ::flock(fd, LOCK_EX);
            ::raise(SIGSTOP);
            _exit(0);
        }
        int status = 0;
        ::waitpid(m_pid, &status, WUNTRACED);
    }
    ~StoppedHolder() { end(); }
    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

TEST_F(SettingsStore, AStoppedLockHolderFailsWritesAfterTheBoundWhileReadsGoOn)
{
    home.write("config.ini", "[options]\r\nskin=demo\r\n");
    StoppedHolder holder(config());

    const auto start = std::chrono::steady_clock::now();
    try {
        IniFile(config()).write("options", "skin", "blue", 300ms);
        ADD_FAILURE() << "the write went through";
    } catch (const FileLockTimeout &error) {
        EXPECT_NE(std::string(error.what()).find("(pid " + std::to_string(holder.pid()) + ")"), std::string::npos)
            << error.what();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);

    EXPECT_EQ(getfieldbyini("skin", "x"), "demo");
    EXPECT_EQ(getfieldbyini("delay_odlicz", "8"), "8") << "a missing key's default does not wait for the lock";
    const testing::RunResult get = tool({"ini", "get", "skin"});
    EXPECT_EQ(get.out, "demo\n") << get.err;
}

// The booth counts a print while the holder is stopped: the sheets are not lost, they go
// in with the next count once the lock is free.
TEST_F(SettingsStore, ACountBlockedByAStoppedHolderIsAddedWithTheNextOne)
{
    home.write("config.ini", "[options]\r\nlicznik=10\r\n");
    UsageCounters counters;
    {
        StoppedHolder holder(config());
        EXPECT_TRUE(counters.CountSheets(2));
        EXPECT_EQ(IniFile(config()).read("paperlicznik", "countglb"), "");
    }
    EXPECT_TRUE(counters.CountSheets(1));
    EXPECT_EQ(IniFile(config()).read("paperlicznik", "countglb"), "3");
    EXPECT_EQ(IniFile(config()).read("options", "licznik"), "7");
}

// The print helper counts its sheets and ends at once: sheets its count could not write
// are added by the next count of another program (the booth), not lost with the helper.
TEST_F(SettingsStore, ACountBlockedInAProgramThatEndsIsAddedByTheNextProgramsCount)
{
    home.write("config.ini", "[options]\r\nlicznik=10\r\n");
    {
        StoppedHolder holder(config());
        const pid_t helper = ::fork();
        if (helper == 0) {
            UsageCounters().CountSheets(2);
            _exit(0);
        }
        int status = 0;
        ::waitpid(helper, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
    }
    EXPECT_EQ(IniFile(config()).read("paperlicznik", "countglb"), "");
    UsageCounters counters;
    EXPECT_TRUE(counters.CountSheets(1));
    EXPECT_EQ(IniFile(config()).read("paperlicznik", "countglb"), "3");
    EXPECT_EQ(IniFile(config()).read("options", "licznik"), "7");
    // Counted once: a further count adds only its own sheet.
    EXPECT_TRUE(counters.CountSheets(1));
    EXPECT_EQ(IniFile(config()).read("paperlicznik", "countglb"), "4");
    EXPECT_FALSE(fs::exists(config().string() + ".owed"));
}

} // namespace
} // namespace velano
