// The program itself: nobody at the keypad, so it ends by itself once the gate's idle
// time runs out, having logged its life and written the settings' defaults.
#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace velano {
namespace {
namespace fs = std::filesystem;

TEST(AdminProgram, EndsByItselfWhenNobodyAnswersTheKeypad)
{
    testing::TempHome home;
    home.write("config.ini", "[options]\r\nTimeOutPass=1\r\n");
    const auto started = std::chrono::steady_clock::now();
    const testing::RunResult admin = testing::run({(fs::path(VELANO_BINARY_DIR) / "admin/app/VelanoAdmin").string()});
    EXPECT_EQ(admin.status, 0) << admin.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

    std::string log;
    for (const auto &entry : fs::directory_iterator(home.file("logs")))
        log += home.read("logs/" + entry.path().filename().string());
    EXPECT_NE(log.find("Start Admin"), std::string::npos);
    EXPECT_NE(log.find("Stop Admin"), std::string::npos);
    EXPECT_NE(home.read("config.ini").find("TimeOut=60"), std::string::npos);
}

} // namespace
} // namespace velano
