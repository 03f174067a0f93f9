// The print helper program against real print peers: an IPP photo printer reached by its
// address, and a private CUPS daemon with a queue.
#include "helper_installation.h"

#include "printers.h"

#include "platform/cups_peers.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velano {
namespace {
namespace fs = std::filesystem;
namespace ps = printer_status;
using namespace std::chrono_literals;

// The printer is given the D-Bus and the peer folder at construction, so both members come before
// it; its own folder is created in SetUp, before any test prints.
class PrintHelperOnCups : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_folder.path() / "printer"); }

    // Raises reasons on the printer with a job of its own and waits until they show.
    void raise(const std::string &control, std::uint32_t bits)
    {
        // The control text steers the printer's next job, which a one-pixel print through the CUPS
        // layer carries. The printer is then polled for up to 10 s until every asked bit shows,
        // with extra bits allowed, and the control is cleared so the test's own jobs are not
        // steered.
        m_printer.setControl(control);
        const std::unique_ptr<Printers> printers = makeCupsPrinters();
        const unsigned char pixel[3] = {0, 0, 0};
        ASSERT_EQ(printers->PrintImage({1, 1, 3, pixel}, m_printer.uri(), "", 1, {}), kPrintOk);
        ASSERT_TRUE(
            testing::waitUntil([&] { return (PrinterStatus(*printers, m_printer.uri(), false) & bits) == bits; }, 10s));
        m_printer.setControl("");
    }

    testing::HelperInstallation m_install;
    testing::PeerFolder m_folder;
    testing::PrivateDbus m_dbus;
    testing::TestPhotoPrinter m_printer{m_dbus, m_folder.path() / "printer"};
};

TEST_F(PrintHelperOnCups, TonerLowAlonePrintsAndCounts)
{
    raise("STATE: +toner-low\n", ps::TonerLow);
    m_install.writeConfig("Printername=" + m_printer.uri() + "\r\nPaperName=4x6\r\n", "Copies_show=1\r\n");
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(2));
    const testing::RunResult result = m_install.runHelper();
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(m_install.param().substr(0, 3), "0\r\n");
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "2");
    // Two jobs in all: the one raise sent and the helper's single job, which carries both copies.
    ASSERT_TRUE(m_printer.waitForJobs(2));
    const testing::ReceivedJob job = m_printer.jobs().back();
    EXPECT_EQ(job.attributes.at("IPP_COPIES"), "2");
    // The 4x6 paper name reaches the printer as its IPP media name.
    EXPECT_EQ(job.attributes.at("IPP_MEDIA"), "na_index-4x6_4x6in");
    const std::string log = m_install.log();
    const size_t at = log.find("** Drukarka status: ");
    ASSERT_NE(at, std::string::npos) << log;
    // The prefix is 20 characters long, so the state word starts right after it; stoul stops at
    // the first non-digit.
    const unsigned long state = std::stoul(log.substr(at + 20));
    EXPECT_EQ(state & ~ps::Printing, ps::TonerLow) << state; // the sheet may still be printing
}

TEST_F(PrintHelperOnCups, PaperOutIsAPrinterFaultAndNothingIsCounted)
{
    raise("STATE: +media-empty\n", ps::PaperOut);
    m_install.writeConfig("Printername=" + m_printer.uri() + "\r\n");
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(1));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param().substr(0, 3), "4\r\n");
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "");
    EXPECT_NE(m_install.log().find("*** Awaria - Drukarki"), std::string::npos);
}

// The helper follows its job: an aborted job is a fault that counts nothing; a job that
// does not end within "print_job_wait" is a fault too, and the helper does not hang on
// it (the booth waits only a minute for it).
struct FailingJobCase {
    // Each case gives a suffix for the test name, the control text for the printer's next job,
    // extra option lines and a log fragment to find.
    const char *name;
    const char *control;
    const char *options;
    const char *logLine;
};
class PrintHelperFailingJob : public PrintHelperOnCups, public ::testing::WithParamInterface<FailingJobCase> {};

TEST_P(PrintHelperFailingJob, IsAFaultAndNothingIsCounted)
{
    const FailingJobCase &c = GetParam();
    // Set before the helper prints, so that its own job fails or stalls.
    m_printer.setControl(c.control);
    m_install.writeConfig("Printername=" + m_printer.uri() + "\r\n", std::string("Copies_show=1\r\n") + c.options);
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(3));
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(m_install.runHelper().status, 0);
    // The stalled printer holds the job for 30 s, so ending in under 20 s shows that
    // print_job_wait=2 cut the following short.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 20s);
    const std::string param = m_install.param();
    EXPECT_EQ(param.substr(0, 3), "4\r\n") << param;
    // Nothing counted also shows in the answer's sheets line.
    EXPECT_NE(param.find("sheets=0\r\n"), std::string::npos) << param;
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "");
    EXPECT_NE(m_install.log().find(c.logLine), std::string::npos) << m_install.log();
    EXPECT_NE(m_install.log().find("*** Awaria - Drukarki"), std::string::npos);
    m_printer.setControl("");
}

// The case name becomes the test-name suffix, as in aborted and stalled.
INSTANTIATE_TEST_SUITE_P(Peer, PrintHelperFailingJob,
                         ::testing::Values(FailingJobCase{"aborted", "FAIL\n", "", " aborted"},
                                           FailingJobCase{"stalled", "STALL 30\n", "print_job_wait=2\r\n",
                                                          " still processing after 2 s: not counted"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrintHelperOnCups, ThreeCopiesAreThreeSheetsOnceTheJobCompleted)
{
    m_install.writeConfig("Printername=" + m_printer.uri() + "\r\n", "Copies_show=1\r\n");
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(3));
    ASSERT_EQ(m_install.runHelper().status, 0);
    // With no control text the job completes, so all three copies count.
    EXPECT_EQ(m_install.param().substr(0, 3), "0\r\n");
    EXPECT_NE(m_install.param().find("sheets=3\r\n"), std::string::npos);
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "3");
    EXPECT_NE(m_install.log().find(" completed: 3 sheet(s)"), std::string::npos) << m_install.log();
}

TEST_F(PrintHelperOnCups, TwoQueuedJobsWithCheckJobGiveFourThoughTheSheetIsSent)
{
    // A private CUPS daemon with a queue named photo that points at the printer; the two held jobs
    // stay in that queue without printing, so the queue is busy when the helper looks at it.
    testing::PrivateCupsd cupsd(m_folder.path() / "cups");
    cupsd.addQueue("photo", m_printer.uri());
    const fs::path held = m_folder.path() / "held.pdf";
    std::ofstream(held) << "%PDF-1.4\n";
    cupsd.run({"lp", "-d", "photo", "-H", "hold", held.string()});
    cupsd.run({"lp", "-d", "photo", "-H", "hold", held.string()});

    // With check_job=1 the helper still sends the sheet, but because of the waiting jobs it
    // answers 4 and counts nothing.
    m_install.writeConfig("Printername=photo\r\n", "check_job=1\r\n");
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(1));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param().substr(0, 3), "4\r\n");
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "");
    EXPECT_TRUE(m_printer.waitForJobs(1)); // the sheet itself was printed

    // Not checking the queue, the same situation prints and counts.
    m_install.writeConfig("Printername=photo\r\n", "check_job=0\r\n");
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(1));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param().substr(0, 3), "0\r\n");
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "1");
    cupsd.run({"cancel", "-a", "photo"});
}

} // namespace
} // namespace velano
