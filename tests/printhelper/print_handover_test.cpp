// The booth's hand-over to the print helper: the job file, the helper process and the
// asynchronous wait with its limit.
#include "print_handover.h"

#include "helper_installation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace velano::imaging {
namespace {
using namespace std::chrono_literals;

// QCoreApplication keeps references to argc and argv, so both live as globals for the whole run,
// and this one application object serves every test's event processing.
int g_argc = 1;
char g_name[] = "print_handover_tests";
char *g_argv[] = {g_name, nullptr};
QCoreApplication g_app(g_argc, g_argv);

// Runs the event loop until the hand-over reports, or gives up.
std::optional<int> waitForStatus(PrintHelperRun &run, const std::optional<int> &status,
                                 std::chrono::milliseconds timeout = 30s)
{
    // Pumps Qt events in 50 ms slices with a short sleep between, until the run stops waiting or
    // the limit passes; the result is whatever the finished callback has stored in status, still
    // empty if it never reported, so callers may read their own copy instead.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (run.waiting() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

class PrintHandover : public ::testing::Test {
protected:
    // A stand-in helper: a shell script run in the program folder.
    std::string script(const std::string &body)
    {
        // Writes helper.sh, starting with a shell line, into the installation's home and makes it
        // readable, writable and runnable by its owner only, so the run can start it by its full
        // path.
        const std::string path = m_install.home().file("helper.sh").string();
        m_install.home().write("helper.sh", "#!/bin/sh\n" + body);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    testing::HelperInstallation m_install;
    PrintHelperRun m_run;
    std::optional<int> m_status;
    PrintHelperRun::Finished record()
    {
        // The callback captures the fixture, so each report lands in m_status for the test to
        // check.
        return [this](int status) { m_status = status; };
    }
};

TEST_F(PrintHandover, WritesTheJobStartsTheHelperAndReadsItsAnswer)
{
    // The script copies the job file the booth just wrote, then overwrites it with a lone 4, which
    // the run reads back as the status.
    m_run.setProgram(script("cp tmp/param.dat tmp/seen.dat\nprintf '4\\r\\n' > tmp/param.dat\n"));
    m_install.writeConfig();
    const PrintJob job = m_install.job(2);
    const std::string commandLine = m_run.start(job, record());
    EXPECT_EQ(commandLine, "\"" + m_install.home().file("helper.sh").string() + "\" ");
    EXPECT_TRUE(m_run.waiting());
    waitForStatus(m_run, m_status);
    EXPECT_EQ(m_status, 4);
    const std::optional<PrintJob> seen = readPrintJob(m_install.home().file("tmp/seen.dat").string());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->copies, 2);
    EXPECT_EQ(seen->thumbnail, job.thumbnail);
}

TEST_F(PrintHandover, TheRealHelperPrintsOnTheVirtualPrinter)
{
    m_run.setProgram(VELANO_KVDOIT_PATH);
    m_install.writeConfig("", "Copies_show=1\r\n");
    m_run.start(m_install.job(2), record());
    waitForStatus(m_run, m_status);
    EXPECT_EQ(m_status, 0);
    EXPECT_EQ(m_install.sheetCount(), 2u);
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "2");
}

TEST_F(PrintHandover, WaitEndsAtTheLimitWithWhatTheFileHolds)
{
    m_run.setProgram(script("sleep 3\nprintf '1\\r\\n' > tmp/param.dat\n"));
    m_run.setWaitLimit(300ms);
    m_install.writeConfig();
    const auto begin = std::chrono::steady_clock::now();
    m_run.start(m_install.job(1), record());
    waitForStatus(m_run, m_status);
    // The script sleeps 3 s, so ending in under 2 s shows that the 300 ms limit stopped the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    EXPECT_EQ(m_status, 0); // still the job's lines: a path reads as 0

    // While that helper still runs, the next hand-over starts none and reads at once.
    m_status.reset();
    m_run.start(m_install.job(1), record());
    waitForStatus(m_run, m_status, 1s);
    EXPECT_EQ(m_status, 0);
}

TEST_F(PrintHandover, MissingHelperIsLoggedAndTheFileRead)
{
    // No helper exists at this path, so the start fails, the log says so, and the file is read as
    // written, with a path on its first line.
    m_run.setProgram(m_install.home().file("kvDoIt").string());
    m_install.writeConfig();
    m_run.start(m_install.job(1), record());
    waitForStatus(m_run, m_status, 10s);
    EXPECT_EQ(m_status, 0);
    EXPECT_NE(m_install.log().find("kvDoIt not started"), std::string::npos);
}

TEST(ProgramRunning, FindsThisTestByItsFileName)
{
    EXPECT_TRUE(isProgramRunning("print_handover_tests"));
    EXPECT_TRUE(isProgramRunning("print_handover_tests.exe"));
    EXPECT_FALSE(isProgramRunning("no_such_program_here"));
}

} // namespace
} // namespace velano::imaging
