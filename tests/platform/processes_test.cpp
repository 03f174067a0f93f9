/*
 * Tests for process look-up, start, end and watching, and for the serial port helpers.
 * `findProcesses` is checked two ways: against a fake /proc tree written into a temporary home,
 * one parameter case at a time, and against the real /proc, using a copy of /bin/sleep under a
 * per-run name. Watched starts report the exit code through the Qt event loop, so that test builds
 * a `QCoreApplication` first. The serial test checks how port numbers map to devices, and that
 * opening a pseudo-terminal fails with an error that names it.
 */
#include "processes.h"
#include "serial.h"

#include "support/temp_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velano {
namespace {

// A /proc tree with one process (pid 4242) the way the kernel shows it.
struct ProcCase {
    // Also becomes the case's test name, through the lambda at the end of the instantiation.
    const char *name;
    const char *program;    // what the look-up asks for
    const char *executable; // the "exe" link's target; "" when it cannot be read
    // Written both to the comm file and between the parentheses of the stat line.
    const char *comm;
    char state; // R running, Z zombie
    // When true, the look-up must return exactly pid 4242; when false, an empty list.
    bool found;
};
class ProcessLookUp : public ::testing::TestWithParam<ProcCase> {};
TEST_P(ProcessLookUp, OneRuleForNamesPathsCaseAndEndedProcesses)
{
    testing::TempHome home;
    const ProcCase &c = GetParam();
    home.write("proc/4242/comm", std::string(c.comm) + "\n");
    // Only the state letter after ") " differs between cases; the zombie case sets it to Z and
    // expects no match.
    home.write("proc/4242/stat", std::string("4242 (") + c.comm + ") " + c.state + " 1 4242 4242 0 -1\n");
    // A non-numeric directory with a comm file. Since the expectations allow only 4242, this entry
    // must never be reported.
    home.write("proc/self/comm", "platform_tests\n"); // not a process
    // An empty executable writes no exe link at all, which models a link that cannot be read.
    if (*c.executable)
        std::filesystem::create_symlink(c.executable, home.file("proc/4242/exe"));
    // The second argument points the look-up at the fake tree instead of the real /proc.
    const std::vector<pid_t> found = findProcesses(c.program, home.file("proc").string());
    EXPECT_EQ(found, c.found ? std::vector<pid_t>{4242} : std::vector<pid_t>{});
}
// The cases trace the rule. A trailing ".exe" and letter case are ignored. A path must match the
// link's folder too. A " (deleted)" suffix still matches. A readable link decides on its own, so
// python3 with comm kvsign is not found. Without a link, only a bare name is compared to comm:
// "velano-long-helper" matches the 15-character "velano-long-hel", and a path never matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessLookUp,
    ::testing::Values(
        ProcCase{"nameWithExe", "kvsign.exe", "/opt/booth/kvsign", "kvsign", 'R', true},
        ProcCase{"nameInOtherCase", "KVSIGN", "/opt/booth/kvsign", "kvsign", 'R', true},
        ProcCase{"samePath", "/opt/booth/kvsign", "/opt/booth/kvsign", "kvsign", 'R', true},
        ProcCase{"pathInOtherCaseWithExe", "/OPT/booth/KVSIGN.exe", "/opt/booth/kvsign", "kvsign", 'R', true},
        ProcCase{"otherFolder", "/srv/booth/kvsign", "/opt/booth/kvsign", "kvsign", 'R', false},
        ProcCase{"longerName", "kvsign", "/opt/booth/kvsignx", "kvsignx", 'R', false},
        ProcCase{"reinstalledByName", "kvDoIt", "/opt/booth/kvDoIt (deleted)", "kvDoIt", 'R', true},
        ProcCase{"reinstalledByPath", "/opt/booth/kvDoIt", "/opt/booth/kvDoIt (deleted)", "kvDoIt", 'R', true},
        ProcCase{"zombie", "kvsign", "/opt/booth/kvsign", "kvsign", 'Z', false},
        ProcCase{"unreadableExeByShortName", "kvsign.exe", "", "kvsign", 'R', true},
        ProcCase{"unreadableExeLongName", "velano-long-helper", "", "velano-long-hel", 'R', true},
        ProcCase{"unreadableExeByPath", "/opt/booth/kvsign", "", "kvsign", 'R', false},
        ProcCase{"readableExeWinsOverShortName", "kvsign", "/usr/bin/python3", "kvsign", 'R', false}),
    [](const auto &info) { return std::string(info.param.name); });

// A copy of sleep under a name no other process on the machine has.
std::string uniqueSleeper(const testing::TempHome &home)
{
    // The pid in the name keeps parallel test runs from seeing each other's sleeper.
    const auto path = home.root() / ("velano-sleeper-" + std::to_string(getpid()));
    // With default options, `copy_file` throws if the target exists, so each call needs a fresh
    // home.
    std::filesystem::copy_file("/bin/sleep", path);
    return path.string();
}

TEST(Processes, StartFindAndEndByName)
{
    testing::TempHome home;
    const std::string sleeper = uniqueSleeper(home);
    // The ".exe" suffix checks that the real look-up drops it, just as the fake-tree cases do.
    const std::string name = std::filesystem::path(sleeper).filename().string() + ".exe";
    auto processes = makeProcesses();
    EXPECT_FALSE(processes->isRunning(name));
    // Nothing matches yet, so `terminate` reports false.
    EXPECT_FALSE(processes->terminate(name));
    ASSERT_TRUE(processes->start({sleeper, "30"}));
    QElapsedTimer waited;
    waited.start();
    // The started process may not show up at once, so this polls every 10 ms for up to 5 s.
    while (!processes->isRunning(name) && waited.elapsed() < 5000)
        usleep(10000);
    EXPECT_TRUE(processes->isRunning(name));
    EXPECT_TRUE(processes->terminate(name));
    // The same timer keeps running, so this wait ends at 10 s counted from the start, not 10 s
    // more.
    while (processes->isRunning(name) && waited.elapsed() < 10000)
        usleep(10000);
    EXPECT_FALSE(processes->isRunning(name));
    // `start` reports false when the program file does not exist.
    EXPECT_FALSE(processes->start({home.root().string() + "/missing-program"}));
}

// A program replaced on disk while it runs (a reinstall) is still found, by name and by path.
TEST(Processes, AReplacedExecutableStillRuns)
{
    testing::TempHome home;
    const std::string sleeper = uniqueSleeper(home);
    auto processes = makeProcesses();
    ASSERT_TRUE(processes->start({sleeper, "30"}));
    QElapsedTimer waited;
    waited.start();
    // Polls the real /proc by full path until the sleeper appears.
    while (findProcesses(sleeper).empty() && waited.elapsed() < 5000)
        usleep(10000);
    // Replacing the file makes the running process's exe link read with a " (deleted)" suffix,
    // which the look-up must still match.
    std::filesystem::remove(sleeper);
    std::filesystem::copy_file("/bin/sleep", sleeper); // the new version
    // Exactly one match: the running process, not the new file on disk.
    EXPECT_EQ(findProcesses(sleeper).size(), 1u);
    EXPECT_TRUE(processes->isRunning(std::filesystem::path(sleeper).filename().string()));
    EXPECT_TRUE(endProcesses(sleeper, std::chrono::seconds(5)));
    // `endProcesses` returned true above, and nothing of that path may remain afterwards.
    EXPECT_TRUE(findProcesses(sleeper).empty());
}

// A child that has exited but is not reaped yet is not a running program.
TEST(Processes, AnEndedChildIsNotRunning)
{
    // The forked child runs this same executable, so a look-up by this path would see it if it
    // counted zombies.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child exits at once and the parent does not wait, which leaves a zombie.
    if (child == 0)
        _exit(0);
    const std::string stat = "/proc/" + std::to_string(child) + "/stat";
    QElapsedTimer waited;
    waited.start();
    std::string line;
    // Re-reads the child's stat every 5 ms, for up to 5 s, until its state letter is Z.
    do {
        usleep(5000);
        std::ifstream in(stat);
        std::getline(in, line);
    } while (line.find(") Z") == std::string::npos && waited.elapsed() < 5000);
    ASSERT_NE(line.find(") Z"), std::string::npos) << line;
    const std::vector<pid_t> found = findProcesses(self);
    EXPECT_EQ(std::count(found.begin(), found.end(), child), 0);
    // The caller runs the same executable but is left out as well.
    EXPECT_EQ(std::count(found.begin(), found.end(), getpid()), 0); // nor is the caller
    // Reaping happens only after the checks, so the zombie existed while they ran.
    waitpid(child, nullptr, 0);
}

TEST(Processes, WatchedProgramReportsItsExitOnTheEventLoop)
{
    int argc = 0;
    // The watch callback is delivered through the event loop, which needs an application object;
    // argc 0 with a null argv is enough.
    QCoreApplication app(argc, nullptr);
    auto processes = makeProcesses();
    std::optional<int> code;
    bool done = false;
    // The shell exits with 3, and the callback receives it as an optional code.
    ASSERT_TRUE(processes->startWatched({"/bin/sh", "-c", "exit 3"}, [&](std::optional<int> c) {
        code = c;
        done = true;
    }));
    EXPECT_FALSE(done); // never reported before the event loop runs
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 10000)
        app.processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(done);
    EXPECT_EQ(code, 3);
    // A missing program makes `startWatched` return false; calling the callback would hit `FAIL`
    // and fail the test.
    EXPECT_FALSE(processes->startWatched({"/nonexistent/helper"}, [](std::optional<int>) { FAIL(); }));
}

TEST(Serial, PortNumbersAndAPortWithoutModemLines)
{
    // Port numbers count from 1 (port 3 gives ttyS2), and a non-empty second argument is returned
    // as the device unchanged.
    EXPECT_EQ(serialDeviceForPort(3, ""), "/dev/ttyS2");
    EXPECT_EQ(serialDeviceForPort(3, "/dev/ttyUSB0"), "/dev/ttyUSB0");
    int master = -1, slave = -1;
    char name[256] = {};
    // `openpty` fills `name` with the path of the slave side, which is then opened as if it were a
    // serial port.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    auto ring = makeSerialRing();
    // A pseudo-terminal has no ring line: opening says so instead of waiting forever.
    EXPECT_FALSE(ring->open(name, [] {}));
    // The error text must contain the device path.
    EXPECT_NE(ring->lastError().find(name), std::string::npos);
    EXPECT_FALSE(ring->open("/dev/velano-no-such-port", [] {}));
    close(master);
    close(slave);
}

} // namespace
} // namespace velano
