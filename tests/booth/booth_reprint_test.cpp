// A sheet whose job the printer aborted is printed again once the printer is ready, and
// counted once, when that job completed: the booth against the failing IPP test printer,
// printing itself and through the print helper.
#include "booth_printing.h"
#include "reprint_queue.h"

#include "printer_setup.h"
#include "processes.h"

#include "platform/cups_peers.h"
#include "printhelper/helper_installation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace velano::booth {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The application object is built once, before any test runs, because runEventsUntil pumps Qt
// events and needs one to exist. Qt requires argc and argv to stay valid for the application's
// whole life, which is why they are globals here and not locals.
int g_argc = 1;
char g_name[] = "booth_reprint_tests";
char *g_argv[] = {g_name, nullptr};
QCoreApplication g_app(g_argc, g_argv);

// Alternates up to 50 ms of Qt event processing with a 5 ms sleep until the condition holds or the
// timeout passes (40 s by default). It returns a final check, so a condition that becomes true
// right at the deadline still counts as met.
bool runEventsUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 40s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// true: the print helper prints ("print_exe" 1); false: the booth prints itself.
class BoothReprint : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { fs::create_directories(m_folder.path() / "printer"); }

    // Writes the config before makeConfiguredPrinters and BoothPrinting are created. Extra options
    // are appended after "print_exe=...\r\n", so each one must end with its own "\r\n". For
    // example, with the Helper parameter and "print_retry=1\r\n", the section reads Copies_show=1,
    // print_job_wait=15, print_exe=1, print_retry=1.
    std::unique_ptr<BoothPrinting> startPrinting(const std::string &options)
    {
        m_install.writeConfig("Printername=" + m_printer.uri() + "\r\n",
                              std::string("Copies_show=1\r\nprint_job_wait=15\r\nprint_exe=") +
                                  (GetParam() ? "1" : "0") + "\r\n" + options);
        auto printing = std::make_unique<BoothPrinting>(makeConfiguredPrinters(), *m_processes);
        printing->helper().setProgram(VELANO_KVDOIT_PATH);
        printing->start();
        return printing;
    }

    // Waits for the completion callback. On timeout the EXPECT fails and a default outcome is
    // returned, so the test goes on instead of throwing from value().
    BoothPrintOutcome print(BoothPrinting &printing, int copies)
    {
        std::optional<BoothPrintOutcome> outcome;
        printing.print(m_install.job(copies), false, [&](const BoothPrintOutcome &done) { outcome = done; });
        EXPECT_TRUE(runEventsUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(BoothPrintOutcome{});
    }

    // The sheet counter is read as text; before any job completes, the tests expect it to be
    // empty.
    std::string counted() { return m_install.config("paperlicznik", "countglb"); }

    // Members are built in declaration order, so m_dbus and m_folder exist before m_printer, which
    // uses both. They are destroyed in reverse order, so the printer goes first.
    testing::HelperInstallation m_install;
    std::unique_ptr<Processes> m_processes = makeProcesses();
    testing::PeerFolder m_folder;
    testing::PrivateDbus m_dbus;
    testing::TestPhotoPrinter m_printer{m_dbus, m_folder.path() / "printer"};
};

TEST_P(BoothReprint, AnAbortedJobIsPrintedAgainOnceReadyAndCountedOnce)
{
    // With this control set, the test printer aborts every job it receives until the control is
    // cleared.
    m_printer.setControl("FAIL\n");
    const auto printing = startPrinting("");
    const BoothPrintOutcome outcome = print(*printing, 2);
    EXPECT_TRUE(outcome.reprintQueued);
    EXPECT_FALSE(outcome.statusCode.has_value()) << *outcome.statusCode; // no fault for the guest
    EXPECT_EQ(outcome.prints, 0);
    EXPECT_EQ(counted(), "");
    EXPECT_EQ(printing->reprintsWaiting(), 1);
    EXPECT_EQ(ReprintQueue::pendingInFile(), 1); // the doctor and the fleet see it
    // Only the first, aborted job has reached the printer so far.
    ASSERT_TRUE(m_printer.waitForJobs(1));

    // The failure is cleared before printerReady, so the queued reprint goes through on the first
    // try.
    m_printer.setControl("");
    printing->printerReady();
    ASSERT_TRUE(runEventsUntil([&] { return printing->reprintsWaiting() == 0; })) << m_install.log();
    EXPECT_EQ(counted(), "2"); // two copies, counted once
    EXPECT_EQ(ReprintQueue::pendingInFile(), 0);
    // The second job is the reprint. It carries the original copy count and the same document
    // bytes.
    ASSERT_TRUE(m_printer.waitForJobs(2));
    const std::vector<testing::ReceivedJob> jobs = m_printer.jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].attributes.at("IPP_COPIES"), "2");
    EXPECT_EQ(jobs[1].document, jobs[0].document); // the same archived sheet
    const std::string log = m_install.log();
    EXPECT_NE(log.find("Reprint queued: "), std::string::npos) << log;
    EXPECT_NE(log.find(" done: 2 sheet(s) counted"), std::string::npos) << log;

    // Nothing else waits: the printer's next ready answer prints nothing more.
    printing->printerReady();
    // The counter is still 2 after the extra ready signal, so the completed reprint was not
    // counted again.
    EXPECT_EQ(counted(), "2");
}

// With print_retry=1, the printer gets the first job and one reprint, and both fail. After that
// the sheet leaves the queue uncounted, and the log says it was given up.
TEST_P(BoothReprint, ASheetThatFailsEveryTimeIsGivenUpAfterItsRetries)
{
    m_printer.setControl("FAIL\n");
    const auto printing = startPrinting("print_retry=1\r\n");
    EXPECT_TRUE(print(*printing, 1).reprintQueued);
    printing->printerReady();
    ASSERT_TRUE(runEventsUntil([&] { return printing->reprintsWaiting() == 0; })) << m_install.log();
    EXPECT_EQ(counted(), "");
    EXPECT_NE(m_install.log().find(" given up: not printed"), std::string::npos) << m_install.log();
    EXPECT_TRUE(m_printer.waitForJobs(2));
}

// With print_retry=0, nothing is queued. The guest gets status code 4 straight away, and nothing
// waits for a reprint.
TEST_P(BoothReprint, RetryOffIsThePrinterFault)
{
    m_printer.setControl("FAIL\n");
    const auto printing = startPrinting("print_retry=0\r\n");
    const BoothPrintOutcome outcome = print(*printing, 1);
    EXPECT_FALSE(outcome.reprintQueued);
    EXPECT_EQ(outcome.statusCode, 4);
    EXPECT_EQ(printing->reprintsWaiting(), 0);
    EXPECT_EQ(counted(), "");
}

// Every test runs twice, once named Helper and once named InBooth, following the boolean
// parameter.
INSTANTIATE_TEST_SUITE_P(Printing, BoothReprint, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Helper" : "InBooth"; });

} // namespace
} // namespace velano::booth
