// The booth's hand-over to the print helper: the job file, the helper process and the
// asynchronous wait with its limit.
#include "booth_printing.h"
#include "print_handover.h"

#include "fakes/fake_platform.h"
#include "fakes/fake_printers.h"

#include "printhelper/helper_installation.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include <unistd.h>

namespace velano::booth {
namespace {
using namespace std::chrono_literals;
using imaging::PrintJob;
using imaging::readPrintJob;

int g_argc = 1;
char g_name[] = "print_handover_tests";
char *g_argv[] = {g_name, nullptr};
QCoreApplication g_app(g_argc, g_argv);

// Runs the event loop until the hand-over reports, or gives up.
std::optional<int> waitForStatus(PrintHelperRun &run, const std::optional<int> &status,
                                 std::chrono::milliseconds timeout = 30s)
{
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
        const std::string path = m_install.home().file("helper.sh").string();
        m_install.home().write("helper.sh", "#!/bin/sh\n" + body);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    velano::testing::HelperInstallation m_install;
    std::unique_ptr<Processes> m_processes = makeProcesses();
    PrintHelperRun m_run{*m_processes};
    std::optional<int> m_status;
    imaging::PrintAnswer m_answer;
    PrintHelperRun::Finished record()
    {
        return [this](const imaging::PrintAnswer &answer) {
            m_status = answer.code;
            m_answer = answer;
        };
    }
};

TEST_F(PrintHandover, WritesTheJobStartsTheHelperAndReadsItsAnswer)
{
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
    // A copy under a name of its own: a helper that another test runs at the same time
    // would otherwise count as "already running".
    const std::filesystem::path helper = m_install.home().file("kvDoIt-handover-" + std::to_string(getpid()));
    std::filesystem::copy_file(VELANO_KVDOIT_PATH, helper);
    m_run.setProgram(helper.string());
    m_install.writeConfig("", "Copies_show=1\r\n");
    m_run.start(m_install.job(2), record());
    waitForStatus(m_run, m_status);
    EXPECT_EQ(m_status, 0);
    EXPECT_EQ(m_install.sheetCount(), 2u);
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "2");
}

// A helper that overruns its time is ended and logged, so the next print gets a helper
// of its own instead of reading the unchanged file.
TEST_F(PrintHandover, AHelperOverrunningItsLimitIsEndedAndLogged)
{
    m_run.setProgram(script("echo started >> tmp/starts\nexec sleep 30\n"));
    m_run.setWaitLimit(300ms);
    m_install.writeConfig();
    const auto begin = std::chrono::steady_clock::now();
    m_run.start(m_install.job(1), record());
    waitForStatus(m_run, m_status);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_FALSE(m_answer.answered); // still the job's lines: no answer
    EXPECT_NE(m_install.log().find("s: ended"), std::string::npos) << m_install.log();

    m_status.reset();
    m_run.start(m_install.job(1), record());
    waitForStatus(m_run, m_status);
    EXPECT_FALSE(m_answer.answered); // still the job's lines: no answer
    EXPECT_EQ(m_install.home().read("tmp/starts"), "started\nstarted\n");
}

TEST_F(PrintHandover, MissingHelperIsLoggedAndTheFileRead)
{
    m_run.setProgram(m_install.home().file("kvDoIt").string());
    m_install.writeConfig();
    m_run.start(m_install.job(1), record());
    waitForStatus(m_run, m_status, 10s);
    EXPECT_FALSE(m_answer.answered); // still the job's lines: no answer
    EXPECT_NE(m_install.log().find("kvDoIt not started"), std::string::npos);
}

// This installation's helper already at work prints the job when it reads the file; the
// booth starts none and reads the file as it stands.
TEST_F(PrintHandover, AHelperAlreadyAtWorkIsNotStartedAgain)
{
    velano::testing::FakeProcesses processes;
    processes.running.insert("helper.sh");
    PrintHelperRun run(processes);
    run.setProgram(script("echo started >> tmp/starts\n"));
    m_install.writeConfig();
    run.start(m_install.job(1), record());
    waitForStatus(run, m_status, 10s);
    EXPECT_FALSE(m_answer.answered); // still the job's lines: no answer
    EXPECT_FALSE(std::filesystem::exists(m_install.home().file("tmp/starts")));
}

// A helper of the same name from another folder (another booth's installation, a stuck
// test) is not this booth's: its own helper still starts, and its answer counts.
TEST_F(PrintHandover, AHelperOfAnotherInstallationDoesNotSwallowThePrint)
{
    velano::testing::TempHome other;
    const std::filesystem::path foreign = other.file("kvDoIt");
    std::filesystem::copy_file("/bin/sleep", foreign);
    QProcess running;
    running.start(QString::fromStdString(foreign.string()), {"30"});
    ASSERT_TRUE(running.waitForStarted());
    ASSERT_TRUE(m_processes->isRunning("kvDoIt"));

    const std::string ours = m_install.home().file("kvDoIt").string();
    m_install.home().write("kvDoIt", "#!/bin/sh\nprintf '0\\r\\nstate=0\\r\\nsheets=1\\r\\n' > tmp/param.dat\n");
    std::filesystem::permissions(ours, std::filesystem::perms::owner_all);
    m_run.setProgram(ours);
    m_install.writeConfig();
    m_run.start(m_install.job(1), record());
    waitForStatus(m_run, m_status);
    running.kill();
    running.waitForFinished();
    EXPECT_EQ(m_status, 0);
    EXPECT_EQ(m_answer.sheets, 1);
}

// The booth's printing as its device jobs use it, over a recording printer layer.
class BoothPrintingTest : public ::testing::Test {
protected:
    BoothPrintingTest()
    {
        auto printers = std::make_unique<velano::testing::FakePrinters>();
        m_fake = printers.get();
        m_fake->add("Photo");
        m_printing = std::make_unique<BoothPrinting>(std::move(printers), *m_processes);
    }
    BoothPrintOutcome printAndWait(bool forceInBooth)
    {
        std::optional<BoothPrintOutcome> outcome;
        m_printing->print(m_install.job(1), forceInBooth, [&](const BoothPrintOutcome &o) { outcome = o; });
        EXPECT_TRUE(m_printing->printing());
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!outcome && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(outcome);
        EXPECT_FALSE(m_printing->printing());
        return outcome.value_or(BoothPrintOutcome{});
    }
    velano::testing::HelperInstallation m_install;
    std::unique_ptr<Processes> m_processes = makeProcesses();
    velano::testing::FakePrinters *m_fake = nullptr;
    std::unique_ptr<BoothPrinting> m_printing;
};

TEST_F(BoothPrintingTest, PrintsInsideTheBoothOffTheUiThread)
{
    m_install.writeConfig("", "print_exe=0\r\n");
    const PrinterStartCheck check = m_printing->start();
    EXPECT_EQ(check.defaultPrinter, "Photo");
    const BoothPrintOutcome outcome = printAndWait(false);
    EXPECT_FALSE(outcome.statusCode);
    EXPECT_EQ(outcome.prints, 1);
    EXPECT_EQ(m_printing->printsSinceStart(), 1);
    ASSERT_EQ(m_fake->pages.size(), 1u);
    EXPECT_EQ(m_fake->pages.front().width, 1795); // the whole page, the printer's tall page used sideways
    EXPECT_NE(m_install.log().find("; Drukarka: Photo"), std::string::npos);
    EXPECT_NE(m_install.log().find("Stan papieru : 699"), std::string::npos);
}

TEST_F(BoothPrintingTest, PrinterFaultGivesStatus4WithTheStateTexts)
{
    m_install.writeConfig();
    m_printing->start();
    m_fake->printers["Photo"].state.status = printer_status::PaperJam;
    const BoothPrintOutcome outcome = printAndWait(true); // the hidden print button
    EXPECT_EQ(outcome.statusCode, 4);
    EXPECT_EQ(outcome.printerStateWords, " PRINTER_STATUS_PAPER_JAM");
    EXPECT_FALSE(m_printing->printerWorks());
    EXPECT_EQ(m_printing->printsSinceStart(), 0);
}

TEST_F(BoothPrintingTest, PrintExeHandsTheJobToTheHelper)
{
    m_install.writeConfig();
    m_printing->start();
    const std::string path = m_install.home().file("helper.sh").string();
    m_install.home().write("helper.sh", "#!/bin/sh\nprintf '11\\r\\n' > tmp/param.dat\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    m_printing->helper().setProgram(path);
    const BoothPrintOutcome outcome = printAndWait(false);
    EXPECT_EQ(outcome.statusCode, 11);
    EXPECT_EQ(outcome.prints, 0);
    EXPECT_TRUE(m_fake->pages.empty());
}

// The helper's answer decides what the booth shows and counts: its printer state word
// names a fault's reason on the panel, its sheets are the visit's, and a helper that
// answered nothing made no sheet and is a fault, not a print.
struct HelperAnswerCase {
    const char *name;
    const char *answer; // what the stand-in helper leaves in tmp/param.dat ("" leaves the job)
    std::optional<int> status;
    const char *stateWords;
    int sheets;
};
class HelperAnswer : public BoothPrintingTest, public ::testing::WithParamInterface<HelperAnswerCase> {};

TEST_P(HelperAnswer, NamesTheFaultAndCountsOnlyReportedSheets)
{
    const HelperAnswerCase &c = GetParam();
    m_install.writeConfig();
    m_printing->start();
    const std::string path = m_install.home().file("helper.sh").string();
    m_install.home().write("helper.sh", std::string("#!/bin/sh\n") +
                                            (*c.answer ? std::string("printf '") + c.answer + "' > tmp/param.dat\n"
                                                       : std::string("true\n")));
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    m_printing->helper().setProgram(path);
    const BoothPrintOutcome outcome = printAndWait(false);
    EXPECT_EQ(outcome.statusCode, c.status);
    EXPECT_EQ(outcome.printerStateWords, c.stateWords);
    EXPECT_EQ(outcome.prints, c.sheets);
    EXPECT_EQ(m_printing->printsSinceStart(), c.sheets);
    EXPECT_EQ(m_printing->printerWorks(), c.status != 4);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HelperAnswer,
    ::testing::Values(HelperAnswerCase{"paperJam", "4\\r\\nstate=8\\r\\nsheets=0\\r\\n", 4, " PRINTER_STATUS_PAPER_JAM",
                                       0},
                      HelperAnswerCase{"threeCopies", "0\\r\\nstate=0\\r\\nsheets=3\\r\\n", 0, "", 3},
                      HelperAnswerCase{"lastSheet", "1\\r\\nstate=0\\r\\nsheets=1\\r\\n", 1, "", 1},
                      HelperAnswerCase{"noAnswer", "", 4, "", 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velano::booth
