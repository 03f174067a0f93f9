/*
 * Checks the usage counters kept in config.ini: sheets since start, sheets per day, sheets
 * overall, and the paper left under options/licznik. Each test gets a fresh temporary home and a
 * manual clock set to 23:00 on 1 January 2024, installed with setClock, so advancing it two hours
 * crosses midnight. Results are read back from disk through IniFile. Log lines reach the fixture's
 * vector through the callback given at construction. Forked children run their own UsageCounters
 * on the same file, to show that concurrent writers and killed writers leave the counts
 * consistent.
 */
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
    // The clock has to be installed before any counter call, because the day number and the log
    // file name come from it.
    Counters() { setClock(clock); }
    std::string value(const std::string &section, const std::string &key)
    {
        // Opens a new IniFile for every check, so the test sees what is on disk and not anything
        // the counter object holds.
        return IniFile(home.file("config.ini")).read(section, key);
    }
    testing::TempHome home;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(fromLocal({2024, 1, 1, 23, 0, 0}));
    std::vector<std::string> logged;
    // Declared after logged, and members are built in declaration order, so the vector exists
    // before the callback can be called.
    UsageCounters counters{[this](const std::string &line) { logged.push_back(line); }};
};

TEST_F(Counters, StartResetsSinceStartCountsAndKeepsTotals)
{
    // The file stores "Paperlicznik" while the checks read "paperlicznik", so section lookup has
    // to ignore case.
    home.write("config.ini", "[Paperlicznik]\r\ncountwyd=7\r\ncountglb=120\r\n[options]\r\nlicznik=5\r\n");
    EXPECT_TRUE(counters.ResetStartCounters());
    EXPECT_EQ(value("paperlicznik", "countwyd"), "0");
    EXPECT_EQ(value("paperlicznik", "countglb"), "120");
    EXPECT_EQ(value("Kwotalicznik", "countprg"), "0");
    // 45292 is the Windows day number of the fixture's date, as the Clock test in
    // langtext_log_test shows.
    EXPECT_EQ(value("Kwotalicznik", "day"), "45292");
}

TEST_F(Counters, FirstPrintAfterMidnightStartsTheNewDay)
{
    counters.CountSheets(2);
    EXPECT_EQ(value("paperlicznik", "countday"), "2");
    // Moves from 23:00 on day 45292 to 01:00 on day 45293. The next count restarts countday at 3,
    // while countglb keeps adding up: 2 + 3 = 5.
    clock->advance(std::chrono::hours(2));
    counters.CountSheets(3);
    EXPECT_EQ(value("paperlicznik", "countday"), "3");
    EXPECT_EQ(value("paperlicznik", "day"), "45293");
    EXPECT_EQ(value("paperlicznik", "countglb"), "5");
}

TEST_F(Counters, PaperCountStartsAt700AndMayGoNegative)
{
    EXPECT_TRUE(counters.CountSheets(2));
    // No licznik is stored, so the count starts from 700: 700 - 2 = 698.
    EXPECT_EQ(value("options", "licznik"), "698");
    setfieldbyini("licznik", "2", false);
    // 2 - 3 = -1. The count is stored as negative, and the call reports false.
    EXPECT_FALSE(counters.CountSheets(3));
    EXPECT_EQ(counters.PaperLeft(), -1);
    EXPECT_EQ(logged.back(), "Stan papieru : -1");
    // The day count, 2 + 3 = 5, is logged two lines before the paper line of the same count.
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
    // A zero or negative amount adds nothing and logs nothing. Only the positive 3 produces a
    // line.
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
            // Built without a callback, so the child logs nothing to the test.
            UsageCounters quiet;
            for (int i = 0; i < kEach; ++i)
                quiet.AddSheetsSinceStart(1);
            // _exit leaves the child without running the parent's gtest teardown or atexit
            // handlers.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 2 × 500 = 1000. Any increment lost between one child's read and another's write would leave
    // the count lower.
    EXPECT_EQ(value("paperlicznik", "countwyd"), std::to_string(2 * kEach));
}

TEST_F(Counters, AProcessKilledWhileWritingLeavesAReadableFile)
{
    // A 20000-byte value makes each write long, so the kill is likely to land in the middle of
    // one.
    const std::string big(20000, 'x');
    const pid_t pid = fork();
    if (pid == 0) {
        IniFile ini(home.file("config.ini"));
        for (int i = 0;; ++i)
            ini.write("options", "k", std::to_string(i % 2) + big);
    }
    // Waits up to 500 × 10 ms for the first write to create the file, then 50 ms more so that
    // writes are under way.
    for (int i = 0; i < 500 && !std::filesystem::exists(home.file("config.ini")); ++i)
        usleep(10000);
    usleep(50000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string v = value("options", "k");
    // Only one of the two whole values is accepted. A truncated or mixed value fails the check.
    EXPECT_TRUE(v == "0" + big || v == "1" + big) << v.size();
}

TEST_F(Counters, AKillWhileCountingASheetLeavesTheCountsAgreeing)
{
    // Starting at 100000 keeps the paper count well above zero through all rounds.
    home.write("config.ini", "[options]\r\nlicznik=100000\r\n");
    for (int round = 0; round < 20; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                UsageCounters quiet;
                for (;;)
                    quiet.CountSheets(1);
            } catch (...) {
                _exit(1);
            }
        }
        // The delay is 20000 + (3001·round mod 40000) µs. Round 0 gives 20000, round 5 gives 35005
        // and round 14 gives 22014, so kills land at different points.
        usleep(static_cast<useconds_t>(20000 + 3001 * round % 40000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    const int day = std::stoi(value("paperlicznik", "countday"));
    EXPECT_GT(day, 0);
    EXPECT_EQ(value("paperlicznik", "countglb"), std::to_string(day));
    // Whenever a kill struck, the day count, the overall count and the paper decrement must agree,
    // so one count's fields change together.
    EXPECT_EQ(value("options", "licznik"), std::to_string(100000 - day));
}

struct CounterLimit {
    const char *stored;
    int sheets;
    const char *countglb; // after the print
    // The expected licznik after the print; the stored value is used for both keys.
    const char *licznik;
};

class CounterLimits : public Counters, public ::testing::WithParamInterface<CounterLimit> {};

// A count stays at the int limit rather than wrapping to the other end, and a stored
// number past the limit reads as the limit rather than restarting from 0.
TEST_P(CounterLimits, StopAtTheLimitAndAreLogged)
{
    const CounterLimit &c = GetParam();
    home.write("config.ini",
               std::string("[paperlicznik]\r\ncountglb=") + c.stored + "\r\n[options]\r\nlicznik=" + c.stored + "\r\n");
    // For example, -2147483648 plus 1 sheet gives countglb -2147483647, while licznik minus 1
    // stays at -2147483648. A stored -99999999999 reads as -2147483648, so 2 sheets give
    // -2147483646.
    counters.CountSheets(c.sheets);
    EXPECT_EQ(value("paperlicznik", "countglb"), c.countglb);
    EXPECT_EQ(value("options", "licznik"), c.licznik);
}

INSTANTIATE_TEST_SUITE_P(Values, CounterLimits,
                         ::testing::Values(CounterLimit{"2147483647", 1, "2147483647", "2147483646"},
                                           CounterLimit{"2147483646", 5, "2147483647", "2147483641"},
                                           CounterLimit{"-2147483648", 1, "-2147483647", "-2147483648"},
                                           CounterLimit{"99999999999", 1, "2147483647", "2147483646"},
                                           CounterLimit{"-99999999999", 2, "-2147483646", "-2147483648"}));

TEST_F(Counters, ACountPastTheLimitIsLogged)
{
    home.write("config.ini", "[paperlicznik]\r\ncountglb=99999999999\r\n");
    counters.CountSheets(1);
    // The log file of the current day must name the key and the raw stored text that was out of
    // range.
    EXPECT_NE(home.read("logs/" + formatDdMmYy(clock->now()) + ".txt").find("countglb = \"99999999999\""),
              std::string::npos);
}

} // namespace
} // namespace velano
