#include "counters.h"

#include "clock.h"
#include "inifile.h"
#include "settings.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace velano {
namespace {

class Counters : public ::testing::Test {
protected:
    Counters() { setClock(clock); }
    std::string value(const std::string &section, const std::string &key)
    {
        return IniFile(home.file("config.ini")).read(section, key);
    }
    testing::TempHome home;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(fromLocal({2024, 1, 1, 23, 0, 0}));
    std::vector<std::string> logged;
    UsageCounters counters{[this](const std::string &line) { logged.push_back(line); }};
};

TEST_F(Counters, StartResetsSinceStartCountsAndKeepsTotals)
{
    home.write("config.ini", "[Paperlicznik]\r\ncountwyd=7\r\ncountglb=120\r\n[options]\r\nlicznik=5\r\n");
    EXPECT_TRUE(counters.ResetStartCounters());
    EXPECT_EQ(value("paperlicznik", "countwyd"), "0");
    EXPECT_EQ(value("paperlicznik", "countglb"), "120");
    EXPECT_EQ(value("Kwotalicznik", "countprg"), "0");
    EXPECT_EQ(value("Kwotalicznik", "day"), "45292");
}

TEST_F(Counters, FirstPrintAfterMidnightStartsTheNewDay)
{
    counters.CountSheets(2);
    EXPECT_EQ(value("paperlicznik", "countday"), "2");
    clock->advance(std::chrono::hours(2));
    counters.CountSheets(3);
    EXPECT_EQ(value("paperlicznik", "countday"), "3");
    EXPECT_EQ(value("paperlicznik", "day"), "45293");
    EXPECT_EQ(value("paperlicznik", "countglb"), "5");
}

TEST_F(Counters, PaperCountStartsAt700AndMayGoNegative)
{
    EXPECT_TRUE(counters.CountSheets(2));
    EXPECT_EQ(value("options", "licznik"), "698");
    setfieldbyini("licznik", "2", false);
    EXPECT_FALSE(counters.CountSheets(3));
    EXPECT_EQ(counters.PaperLeft(), -1);
    EXPECT_EQ(logged.back(), "Stan papieru : -1");
    EXPECT_EQ(logged[logged.size() - 3], "Ilość zdjęć dzień : 5");
}

TEST_F(Counters, TextInThePaperCountMeansNoPaper)
{
    setfieldbyini("licznik", "dużo", false);
    EXPECT_EQ(counters.PaperLeft(), 0);
    EXPECT_FALSE(counters.ResetStartCounters());
}

TEST_F(Counters, SinceStartCountsOnlyPositiveSheets)
{
    counters.AddSheetsSinceStart(0);
    counters.AddSheetsSinceStart(-2);
    EXPECT_TRUE(logged.empty());
    counters.AddSheetsSinceStart(3);
    EXPECT_EQ(logged, std::vector<std::string>{"Wydruk uruchom : 3"});
}

TEST_F(Counters, TwoProcessesAddingAtOnceLoseNothing)
{
    constexpr int kEach = 500;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            UsageCounters quiet;
            for (int i = 0; i < kEach; ++i)
                quiet.AddSheetsSinceStart(1);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(value("paperlicznik", "countwyd"), std::to_string(2 * kEach));
}

TEST_F(Counters, AProcessKilledWhileWritingLeavesAReadableFile)
{
    const std::string big(20000, 'x');
    const pid_t pid = fork();
    if (pid == 0) {
        IniFile ini(home.file("config.ini"));
        for (int i = 0;; ++i)
            ini.write("options", "k", std::to_string(i % 2) + big);
    }
    for (int i = 0; i < 500 && !std::filesystem::exists(home.file("config.ini")); ++i)
        usleep(10000);
    usleep(50000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string v = value("options", "k");
    EXPECT_TRUE(v == "0" + big || v == "1" + big) << v.size();
}

} // namespace
} // namespace velano
