// The booth program itself: a second start on the same installation ends at once.
#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

TEST(BoothProgram, ASecondStartEndsAtOnceAndLeavesTheFirstRunning)
{
    testing::TempHome home;
    fs::copy(fs::path(VELANO_BINARY_DIR) / "data/stage", home.home(), fs::copy_options::recursive);
    home.write("config.ini", "[options]\r\nStayOnTop=0\r\nsound_on=1\r\ncanon=1\r\n");
    setenv("VELANO_CAMERA", "simulator", 1);
    const std::string velano = (fs::path(VELANO_BINARY_DIR) / "booth/app/Velano").string();

    // The child replaces itself with the booth program; `_exit(127)` ends it at once if `execl`
    // fails, so a failed start never runs the rest of the test in the child.
    const pid_t first = fork();
    if (first == 0) {
        execl(velano.c_str(), velano.c_str(), nullptr);
        _exit(127);
    }
    // The first booth holds the lock once it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 50 ms for up to 60 s; the assert after the loop fails the test if the lock never
    // appeared.
    while (!fs::exists(home.file("Velano.lock")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(home.file("Velano.lock")));

    const auto started = std::chrono::steady_clock::now();
    // `run` waits for the second booth to end, so its status and the 20-second bound together show
    // that it ended on its own rather than staying open.
    const testing::RunResult second = testing::run({velano});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    // `WNOHANG` returns 0 only while the child has not yet exited.
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0); // the first one still runs

    // `SIGKILL` and then a blocking `waitpid` reap the first booth, so no child process outlives
    // the test.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    unsetenv("VELANO_CAMERA");
}

// The day's log of an installation (empty while there is none).
std::string dayLog(const testing::TempHome &home)
{
    // Concatenates every file in the logs folder in directory order, read in binary so the CR LF
    // line endings stay as written.
    std::string text;
    if (fs::exists(home.file("logs")))
        for (const auto &entry : fs::directory_iterator(home.file("logs"))) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            text += all.str();
        }
    return text;
}

bool waitForLog(const testing::TempHome &home, const std::string &line, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each poll rereads the whole logs folder every 100 ms; the check after the loop repeats once
    // more, so a line written just at the deadline still counts.
    while (dayLog(home).find(line) == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return dayLog(home).find(line) != std::string::npos;
}

TEST(BoothProgram, APaperRefillReachesTheRunningBooth)
{
    testing::TempHome home;
    fs::copy(fs::path(VELANO_BINARY_DIR) / "data/stage", home.home(), fs::copy_options::recursive);
    ASSERT_EQ(testing::runTool({"demo-patterns"}).status, 0);
    // Each option goes through the tool, one call per key, and each call must succeed before the
    // booth starts.
    for (const auto &[key, value] : {std::pair{"StayOnTop", "0"},
                                     {"sound_on", "1"},
                                     {"canon", "1"},
                                     {"licznik", "0"},
                                     {"printer_watch_seconds", "1"}})
        ASSERT_EQ(testing::runTool({"ini", "set", key, value}).status, 0);
    fs::create_directories(home.root() / "sheets");
    setenv("VELANO_VIRTUAL_PRINTER", (home.root() / "sheets").c_str(), 1);
    setenv("VELANO_CAMERA", "simulator", 1);
    // A copy of its own: a booth ends at once when another process of its program file
    // runs, and parallel tests start booths too.
    const std::string velano = home.file("Velano").string();
    fs::copy_file(fs::path(VELANO_BINARY_DIR) / "booth/app/Velano", velano);
    const pid_t booth = fork();
    if (booth == 0) {
        execl(velano.c_str(), velano.c_str(), nullptr);
        _exit(127);
    }
    // The booth starts without paper and says so; the refill ends the fault.
    EXPECT_TRUE(waitForLog(home, "Wersja - ", std::chrono::seconds(60))) << dayLog(home);
    // The two-second pause gives the booth time to log a fault clear too early, which the next
    // line would catch before the refill.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(dayLog(home).find("Fault cleared"), std::string::npos) << dayLog(home);
    const testing::RunResult refill = testing::runTool({"counters", "paper", "50"});
    EXPECT_EQ(refill.status, 0) << refill.err;
    EXPECT_EQ(refill.out, "paper left: 50 sheets\n");
    // The tool's refill must reach the running booth, which logs the clear with status 1 within 20
    // s.
    EXPECT_TRUE(waitForLog(home, "Fault cleared: status 1", std::chrono::seconds(20))) << dayLog(home);

    kill(booth, SIGKILL);
    waitpid(booth, nullptr, 0);
    unsetenv("VELANO_CAMERA");
    unsetenv("VELANO_VIRTUAL_PRINTER");
}

} // namespace
} // namespace velano
