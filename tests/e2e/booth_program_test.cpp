// The booth program itself: a second start on the same installation ends at once.
#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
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

    const pid_t first = fork();
    if (first == 0) {
        execl(velano.c_str(), velano.c_str(), nullptr);
        _exit(127);
    }
    // The first booth holds the lock once it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(home.file("Velano.lock")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(home.file("Velano.lock")));

    const auto started = std::chrono::steady_clock::now();
    const testing::RunResult second = testing::run({velano});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0); // the first one still runs

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    unsetenv("VELANO_CAMERA");
}

} // namespace
} // namespace velano
