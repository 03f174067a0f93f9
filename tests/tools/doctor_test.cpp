// velano-tool doctor on a demo installation: only OK lines when it is healthy, and each
// kind of breakage named on a line of its own.
#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>
#include <functional>
#include <sstream>

namespace velano {
namespace {
namespace fs = std::filesystem;
using testing::runTool;

// A failed ASSERT here leaves only this helper, not the calling test; the failure is still
// recorded.
void tool(const std::vector<std::string> &args)
{
    const testing::RunResult result = runTool(args);
    ASSERT_EQ(result.status, 0) << result.err;
}

// A demo installation as scripts/demo.sh lays it out (simulated camera, virtual
// printer). Drawing the patterns takes seconds, and each case runs in a process of its
// own: it is drawn once per build of the tool, under the build folder, and copied.
fs::path demoTemplate()
{
    // The folder, its stamp and its lock sit side by side under the build folder and are shared by
    // every test process.
    const fs::path folder = fs::path(VELANO_BINARY_DIR) / "tests/tools/doctor-demo";
    const fs::path stamp = folder.string() + ".stamp";
    const int lock = open((folder.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    flock(lock, LOCK_EX); // parallel cases wait for the one that draws
    std::error_code ec;
    // The template is redrawn when there is no stamp or the tool binary is newer than the stamp.
    // If the tool's time cannot be read, the error overload returns the smallest time, so an
    // existing stamp is kept.
    if (!fs::exists(stamp) ||
        fs::last_write_time(stamp) < fs::last_write_time(fs::path(VELANO_BINARY_DIR) / "tools/velano-tool", ec)) {
        // Removing first keeps files from an older drawing out of the new template.
        fs::remove_all(folder);
        fs::copy(fs::path(VELANO_BINARY_DIR) / "data/stage", folder, fs::copy_options::recursive);
        const std::string home = getenv("VELANO_HOME") ? getenv("VELANO_HOME") : "";
        setenv("VELANO_HOME", folder.c_str(), 1);
        tool({"demo-patterns"});
        for (const auto &[key, value] :
             {std::pair{"StayOnTop", "0"}, {"canon", "1"}, {"min", "1"}, {"offtime", "0"}, {"licznik", "700"}})
            tool({"ini", "set", key, value});
        tool({"ini", "set", "VirtualFolder", "prints", "--section", "Printer"});
        fs::create_directories(folder / "prints");
        setenv("VELANO_HOME", home.c_str(), 1);
        // The stamp is written last, so a drawing that is cut off leaves no stamp and is redone on
        // the next run.
        std::ofstream{stamp};
    }
    close(lock);
    return folder;
}

class Doctor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copies the template's contents into the empty program folder that TempHome created.
        fs::copy(demoTemplate(), m_home.home(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        setenv("VELANO_CAMERA", "simulator", 1);
        setenv("CUPS_SERVER", "localhost:1", 1); // no print system answers there
        // Sets an access code other than the 7259 that DefaultCode sets, so the healthy demo gets
        // no default-code warning.
        tool({"ini", "set", "passd", "4812", "--encoded", "--registry"});
    }
    void TearDown() override
    {
        unsetenv("VELANO_CAMERA");
        unsetenv("CUPS_SERVER");
    }

    // Splits on '\n'; a trailing newline does not add an empty last element.
    static std::vector<std::string> lines(const std::string &text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    testing::TempHome m_home;
};

TEST_F(Doctor, HealthyDemoGivesOnlyOkLines)
{
    const testing::RunResult result = runTool({"doctor"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const std::vector<std::string> out = lines(result.out);
    // At least eight lines, and every one must start with "OK  ", so a single WARN or FAIL line
    // fails the test.
    ASSERT_GE(out.size(), 8u) << result.out;
    for (const std::string &line : out)
        EXPECT_EQ(line.rfind("OK  ", 0), 0u) << line;
    EXPECT_EQ(result.out.back(), '\n');
    for (const char *subject :
         {"settings:", "patterns:", "pages:", "camera:", "printer:", "paper:", "access:", "disk:", "log:", "clock:"})
        EXPECT_NE(result.out.find(subject), std::string::npos) << subject;
}

// The demo's booth gets the simulated camera from its launcher, and the settings window's
// save leaves only keys the doctor knows.
TEST_F(Doctor, DemoLauncherAndAnAdminSaveGiveNoCameraFailureNorUnknownKeys)
{
    // Unsetting the variable leaves the launcher script as the only source of the simulated
    // camera.
    unsetenv("VELANO_CAMERA");
    m_home.write("run-velano.sh", "#!/bin/sh\nexport VELANO_CAMERA=\"${VELANO_CAMERA-simulator}\"\n");
    // Saves once in each mode, so keys written by either mode are checked.
    for (const char *mode : {"mirror", "booth"})
        ASSERT_EQ(runTool({"admin", "save", "--mode", mode}).status, 0) << mode;
    const testing::RunResult result = runTool({"doctor"});
    EXPECT_EQ(result.out.find("unknown key"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("OK    camera:"), std::string::npos) << result.out;
}

// One way to break the demo: name gives the test its name, breakIt changes the installation, level
// is the expected start of the line, and expected is text that line must contain.
struct Breakage {
    const char *name;
    std::function<void(const testing::TempHome &)> breakIt;
    const char *level;    // "WARN" or "FAIL"
    const char *expected; // text of the line that names the problem
};

// Combines the Doctor fixture with a Breakage parameter, so every case starts from a fresh copy of
// the demo.
class DoctorFinds : public Doctor, public ::testing::WithParamInterface<Breakage> {};

TEST_P(DoctorFinds, TheProblemOnItsOwnLine)
{
    const Breakage &b = GetParam();
    b.breakIt(m_home);
    const testing::RunResult result = runTool({"doctor"});
    // Only FAIL makes the doctor exit with 1; WARN still exits with 0.
    EXPECT_EQ(result.status, std::string(b.level) == "FAIL" ? 1 : 0) << result.out;
    bool found = false;
    // The finding must be on a single line that starts with the level, contains the expected text
    // and offers a "; fix: " hint.
    for (const std::string &line : lines(result.out))
        if (line.rfind(b.level, 0) == 0 && line.find(b.expected) != std::string::npos &&
            line.find("; fix: ") != std::string::npos)
            found = true;
    EXPECT_TRUE(found) << result.out;
}

// A settings file that cannot be read fails its line, and the lines that do not need it
// still follow.
TEST_F(Doctor, UnreadableSettingsStillGiveTheChecklist)
{
    // A link named config.ini that points to itself cannot be opened, yet stderr must stay empty
    // and the disk and clock lines must still appear.
    fs::remove(m_home.file("config.ini"));
    fs::create_symlink("config.ini", m_home.file("config.ini"));
    const testing::RunResult result = runTool({"doctor"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "");
    for (const char *subject : {"FAIL  settings:", "disk:", "clock:"})
        EXPECT_NE(result.out.find(subject), std::string::npos) << subject << "\n" << result.out;
}

// Each case's test name is taken from its Breakage name.
INSTANTIATE_TEST_SUITE_P(
    Installations, DoctorFinds,
    ::testing::Values(
        Breakage{"NoActivePattern",
                 [](const testing::TempHome &) {
                     // Sets ACTIVE to 0 in sections FRAMES1 to FRAMES4.
                     for (int n = 1; n <= 4; ++n)
                         tool({"ini", "set", "ACTIVE", "0", "--section", "FRAMES" + std::to_string(n)});
                 },
                 "FAIL", "no active pattern"},
        Breakage{"MissingOverlay",
                 [](const testing::TempHome &home) { fs::remove(home.file("FRAMES/velano-klasyczna.png")); }, "FAIL",
                 "FRAMES1 names \"velano-klasyczna.png\", which is not in FRAMES/"},
        Breakage{"PrinterGone",
                 [](const testing::TempHome &) {
                     // With VirtualFolder empty and CUPS_SERVER pointing where nothing answers, no
                     // printer is left.
                     tool({"ini", "set", "VirtualFolder", "", "--section", "Printer"});
                 },
                 "FAIL", "no default printer"},
        Breakage{"MisspeltKey",
                 [](const testing::TempHome &) {
                     tool({"ini", "set", "TimeOtu", "60"});
                 },
                 "WARN", "unknown key \"TimeOtu\" in [options]: no program reads it; fix: did you mean \"TimeOut\"?"},
        Breakage{"NotANumber",
                 [](const testing::TempHome &) {
                     tool({"ini", "set", "TimeOut", "3 min"});
                 },
                 "WARN", "TimeOut = \"3 min\" is not a whole number"},
        Breakage{"DefaultCode",
                 [](const testing::TempHome &) {
                     tool({"ini", "set", "passd", "7259", "--encoded", "--registry"});
                 },
                 "WARN", "access code is still the default"},
        Breakage{"NoPaper",
                 [](const testing::TempHome &) {
                     tool({"counters", "paper", "0"});
                 },
                 "FAIL", "no sheets left"},
        Breakage{"SheetsWaitingForAReprint",
                 [](const testing::TempHome &home) {
                     // Two queued lines give the count 2 in the expected text.
                     home.write("tmp/reprints.txt", "1\tdnp\tarc/a_print.jpg\n1\tdnp\tarc/b_print.jpg\n");
                 },
                 "WARN", "2 sheet(s) waiting to be printed again"},
        Breakage{"NoPages", [](const testing::TempHome &home) { fs::remove(home.file("patterns/CountDown.html")); },
                 "FAIL", "missing in patterns/: CountDown"},
        // The settings store abused: each still gives the whole checklist.
        Breakage{"LinkLoop",
                 [](const testing::TempHome &home) {
                     fs::remove(home.file("config.ini"));
                     // config.ini and loop.ini point to each other, so following the link never
                     // ends.
                     fs::create_symlink("loop.ini", home.file("config.ini"));
                     fs::create_symlink("config.ini", home.file("loop.ini"));
                 },
                 "FAIL", "is a symbolic link that leads round in a loop"},
        Breakage{"HugeSettings",
                 [](const testing::TempHome &home) { fs::resize_file(home.file("config.ini"), 200u << 20); }, "FAIL",
                 "is 200 MB, larger than the 4 MB a settings file may be"},
        Breakage{"SettingsReadableByAll",
                 [](const testing::TempHome &home) {
                     // Only the others-read bit is added, and the expected hint is chmod 600.
                     fs::permissions(home.file("config.ini"), fs::perms::others_read, fs::perm_options::add);
                 },
                 "WARN", "config.ini can be read by every user of this machine; fix: chmod 600"},
        Breakage{"LogNotWritable",
                 [](const testing::TempHome &home) {
                     fs::remove_all(home.file("logs"));
                     // A plain file takes the place of the logs folder, so no log can be written
                     // inside it.
                     home.write("logs", "a file where the folder should be");
                 },
                 "FAIL", "cannot"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velano
