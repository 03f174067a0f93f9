#include "processes.h"
#include "serial.h"

#include "support/temp_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <pty.h>
#include <unistd.h>

namespace velano {
namespace {

struct NameCase {
    const char *wanted;
    const char *path;
    bool matches;
    friend std::ostream &operator<<(std::ostream &os, const NameCase &c) { return os << c.wanted << " vs " << c.path; }
};
class ProcessNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(ProcessNames, MatchByFileNameOrPathWithoutCaseOrExe)
{
    EXPECT_EQ(processNameMatches(GetParam().wanted, GetParam().path), GetParam().matches);
}
INSTANTIATE_TEST_SUITE_P(Cases, ProcessNames,
                         ::testing::Values(NameCase{"kvsign.exe", "/opt/booth/kvsign", true},
                                           NameCase{"KVSIGN", "/opt/booth/kvsign", true},
                                           NameCase{"/opt/booth/kvsign", "/opt/booth/kvsign", true},
                                           NameCase{"kvsign.exe", "/opt/booth/kvsign (deleted)", true},
                                           NameCase{"kvsign", "/opt/booth/kvsignx", false},
                                           NameCase{"kvDoIt.exe", "/opt/booth/kvsign", false}));

// A copy of sleep under a name no other process on the machine has.
std::string uniqueSleeper(const testing::TempHome &home)
{
    const auto path = home.root() / ("velano-sleeper-" + std::to_string(getpid()));
    std::filesystem::copy_file("/bin/sleep", path);
    return path.string();
}

TEST(Processes, StartFindAndEndByName)
{
    testing::TempHome home;
    const std::string sleeper = uniqueSleeper(home);
    const std::string name = std::filesystem::path(sleeper).filename().string() + ".exe";
    auto processes = makeProcesses();
    EXPECT_FALSE(processes->isRunning(name));
    EXPECT_FALSE(processes->terminate(name));
    ASSERT_TRUE(processes->start({sleeper, "30"}));
    QElapsedTimer waited;
    waited.start();
    while (!processes->isRunning(name) && waited.elapsed() < 5000)
        usleep(10000);
    EXPECT_TRUE(processes->isRunning(name));
    EXPECT_TRUE(processes->terminate(name));
    while (processes->isRunning(name) && waited.elapsed() < 10000)
        usleep(10000);
    EXPECT_FALSE(processes->isRunning(name));
    EXPECT_FALSE(processes->start({home.root().string() + "/missing-program"}));
}

TEST(Processes, WatchedProgramReportsItsExitOnTheEventLoop)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    auto processes = makeProcesses();
    std::optional<int> code;
    bool done = false;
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
    EXPECT_FALSE(processes->startWatched({"/nonexistent/helper"}, [](std::optional<int>) { FAIL(); }));
}

TEST(Serial, PortNumbersAndAPortWithoutModemLines)
{
    EXPECT_EQ(serialDeviceForPort(3, ""), "/dev/ttyS2");
    EXPECT_EQ(serialDeviceForPort(3, "/dev/ttyUSB0"), "/dev/ttyUSB0");
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    auto ring = makeSerialRing();
    // A pseudo-terminal has no ring line: opening says so instead of waiting forever.
    EXPECT_FALSE(ring->open(name, [] {}));
    EXPECT_NE(ring->lastError().find(name), std::string::npos);
    EXPECT_FALSE(ring->open("/dev/velano-no-such-port", [] {}));
    close(master);
    close(slave);
}

} // namespace
} // namespace velano
