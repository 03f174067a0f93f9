// The CUPS printer layer against real peers: a private cupsd with a queue and IPP test
// photo printers, all started here on free loopback ports.
#include "printer_state.h"
#include "printers.h"

#include "platform/cups_peers.h"
#include "platform/pdf_probe.h"
#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velano {
namespace {
namespace fs = std::filesystem;
namespace ps = printer_status;
using namespace std::chrono_literals;
using testing::PeerFolder;
using testing::PrivateCupsd;
using testing::PrivateDbus;
using testing::TestPhotoPrinter;

// Every byte of the RGB buffer is 200, a flat grey. raster() points into rgb with a row stride of
// width * 3, so the Picture must outlive any raster taken from it.
struct Picture {
    int width, height;
    std::vector<unsigned char> rgb;
    Picture(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 200) {}
    RgbRaster raster() const { return {width, height, width * 3, rgb.data()}; }
};

// One D-Bus, one cupsd and one photo printer behind the queue "photo" for the suite.
class CupsQueueTest : public ::testing::Test {
protected:
    // Order matters here: the printer needs the D-Bus, and the queue can only be added once the
    // printer's URI exists. All four peers live for the whole suite and every test shares them, so
    // each test must leave the queue enabled and empty.
    static void SetUpTestSuite()
    {
        s_folder = new PeerFolder;
        s_dbus = new PrivateDbus;
        fs::create_directories(s_folder->path() / "printer");
        s_printer = new TestPhotoPrinter(*s_dbus, s_folder->path() / "printer");
        s_cupsd = new PrivateCupsd(s_folder->path() / "cups");
        s_cupsd->addQueue("photo", s_printer->uri(), true);
    }
    // Teardown runs in reverse order. The daemon whose queue points at the printer goes first, and
    // the folder that holds every peer's files goes last.
    static void TearDownTestSuite()
    {
        delete s_cupsd;
        delete s_printer;
        delete s_dbus;
        delete s_folder;
    }
    // Each test gets its own Printers object while the peers stay up.
    void SetUp() override { m_printers = makeCupsPrinters(); }

    static PeerFolder *s_folder;
    static PrivateDbus *s_dbus;
    static TestPhotoPrinter *s_printer;
    static PrivateCupsd *s_cupsd;
    std::unique_ptr<Printers> m_printers;
};
PeerFolder *CupsQueueTest::s_folder;
PrivateDbus *CupsQueueTest::s_dbus;
TestPhotoPrinter *CupsQueueTest::s_printer;
PrivateCupsd *CupsQueueTest::s_cupsd;

TEST_F(CupsQueueTest, ListsTheQueueAsDefaultWithItsPapersAndSize)
{
    EXPECT_EQ(m_printers->printerNames(), std::vector<std::string>{"photo"});
    EXPECT_EQ(m_printers->defaultPrinter(), "photo");
    int width = 0, height = 0;
    ASSERT_EQ(m_printers->PrinterCaps("photo", width, height), kPrintOk);
    EXPECT_EQ(width, 1200); // 4 x 6 in at 300 dpi
    EXPECT_EQ(height, 1800);
    const std::vector<PaperInfo> papers = m_printers->papers("photo");
    // 5X7 is found by its short name, and its PWG name must be the 5 x 7 inch one. A status word
    // of 0 below means no fault bit is set.
    const PaperInfo *fiveBySeven = findPaper(papers, "5X7");
    ASSERT_NE(fiveBySeven, nullptr);
    EXPECT_EQ(fiveBySeven->pwgName, "na_5x7_5x7in");
    EXPECT_NE(findPaper(papers, "A4"), nullptr);
    EXPECT_EQ(PrinterStatus(*m_printers, "photo", true), 0u);
}

TEST_F(CupsQueueTest, PrintedSheetReachesThePrinterWithCopiesAndPaper)
{
    // The printer keeps every job of the suite, so the count taken before printing tells which job
    // is new.
    const size_t before = s_printer->jobs().size();
    const Picture picture(180, 120);
    ASSERT_EQ(m_printers->PrintImage(picture.raster(), "photo", "5x7", 3, {0.04, 0.04, 0.04, 0.04}), kPrintOk);
    ASSERT_TRUE(s_printer->waitForJobs(before + 1));
    const testing::ReceivedJob job = s_printer->jobs().back();
    // The media collection is in hundredths of a millimetre: 5 in x 2540 = 12700 and 7 in x 2540 =
    // 17780.
    EXPECT_EQ(job.attributes.at("IPP_COPIES"), "3");
    EXPECT_NE(job.attributes.at("IPP_MEDIA_COL").find("x-dimension=12700 y-dimension=17780"), std::string::npos)
        << job.attributes.at("IPP_MEDIA_COL");
    ASSERT_EQ(job.document.substr(0, 5), "%PDF-");
    // The copies are the printer's to make: the document holds the sheet once.
    const fs::path received = s_folder->path() / "received.pdf";
    // The document is written to a file so pdfinfo can count its pages. It must hold one page even
    // though three copies were asked for.
    std::ofstream(received, std::ios::binary) << job.document;
    const testing::RunResult info = testing::run({"pdfinfo", received.string()});
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out << info.err;
}

TEST_F(CupsQueueTest, WithoutCopyCountThePrinterDefaultApplies)
{
    const size_t before = s_printer->jobs().size();
    const Picture picture(60, 40);
    // Zero copies, an empty paper name and default margins leave every choice to the printer.
    ASSERT_EQ(m_printers->PrintImage(picture.raster(), "photo", "", 0, {}), kPrintOk);
    ASSERT_TRUE(s_printer->waitForJobs(before + 1));
    const testing::ReceivedJob job = s_printer->jobs().back();
    // The printer may leave IPP_COPIES out of the job, and a missing value counts as one copy.
    EXPECT_EQ(job.attributes.count("IPP_COPIES") ? job.attributes.at("IPP_COPIES") : "1", "1");
}

TEST_F(CupsQueueTest, PausedQueueIsPausedAndOffline)
{
    testing::TempHome home;
    // The state is read while the queue is disabled. The queue is then enabled again before the
    // expectations, so the shared queue is back in service for later tests.
    s_cupsd->run({"cupsdisable", "photo"});
    const std::uint32_t state = PrinterStatus(*m_printers, "photo", true);
    s_cupsd->run({"cupsenable", "photo"});
    EXPECT_EQ(state, ps::Paused | ps::Offline);
    // The expected fault code for this pair of bits is 6. The text lists each bit's name, each
    // after a leading space.
    EXPECT_EQ(MapPrinterStatus(state), 6);
    EXPECT_EQ(PrinterStateText(state), " PRINTER_STATUS_PAUSED PRINTER_STATUS_OFFLINE");
}

TEST_F(CupsQueueTest, TwoQueuedJobsCountAsOfflineOnlyWhenJobsAreChecked)
{
    // Jobs from earlier tests may still be queued. Waiting for zero makes the count of two below
    // belong to this test alone.
    ASSERT_TRUE(testing::waitUntil([&] { return m_printers->state("photo").queuedJobs == 0; }, 20s));
    const fs::path file = s_folder->path() / "held.pdf";
    std::ofstream(file) << "%PDF-1.4\n";
    // -H hold keeps each job in the queue instead of sending it on, so both jobs stay counted.
    s_cupsd->run({"lp", "-d", "photo", "-H", "hold", file.string()});
    s_cupsd->run({"lp", "-d", "photo", "-H", "hold", file.string()});
    const PrinterState state = m_printers->state("photo");
    const std::uint32_t checked = PrinterStatus(*m_printers, "photo", true);
    const std::uint32_t unchecked = PrinterStatus(*m_printers, "photo", false);
    // Everything is read before the held jobs are cancelled, so the queue is empty for later tests
    // whatever the expectations find.
    s_cupsd->run({"cancel", "-a", "photo"});
    EXPECT_EQ(state.queuedJobs, 2);
    // The Printing bit is masked out because it may or may not be set. With jobs checked, two
    // queued jobs add Offline; the unchecked reading maps to code 0.
    EXPECT_EQ(checked & ~ps::Printing, ps::Offline);
    EXPECT_EQ(MapPrinterStatus(checked), 6);
    EXPECT_EQ(MapPrinterStatus(unchecked), 0);
}

TEST_F(CupsQueueTest, UnknownQueueCannotBeOpened)
{
    const Picture picture(10, 10);
    int width = 0, height = 0;
    EXPECT_EQ(m_printers->PrinterCaps("nosuch", width, height), kPrintCannotOpen);
    EXPECT_EQ(m_printers->PrintImage(picture.raster(), "nosuch", "", 1, {}), kPrintCannotOpen);
    // An unknown name reads as Offline alone.
    EXPECT_EQ(PrinterStatus(*m_printers, "nosuch", false), ps::Offline);
}

// Each case raises printer state reasons on a fresh photo printer reached by its
// ipp:// address, then reads the state word and the booth's fault code and text.
struct FaultCase {
    const char *name;
    // Lines handed to setControl before the job is printed. expected is the state word
    // PrinterStatus must reach with jobs checked.
    const char *control;
    std::uint32_t expected;
    // The value MapPrinterStatus must give for that state word, followed by the text
    // PrinterStateText must give.
    int code;
    const char *text;
};

// Only the D-Bus is shared across cases. Each test starts its own printer in its own folder, so
// raised reasons never carry over to the next case.
class PrinterFaults : public ::testing::TestWithParam<FaultCase> {
protected:
    static void SetUpTestSuite() { s_dbus = new PrivateDbus; }
    static void TearDownTestSuite() { delete s_dbus; }
    static PrivateDbus *s_dbus;
};
PrivateDbus *PrinterFaults::s_dbus;

TEST_P(PrinterFaults, StateWordCodeAndText)
{
    const FaultCase &c = GetParam();
    testing::TempHome home;
    PeerFolder folder;
    TestPhotoPrinter printer(*s_dbus, folder.path());
    // The control lines take effect with the next job, so a job must be printed before the reasons
    // can show.
    printer.setControl(c.control);
    const std::unique_ptr<Printers> printers = makeCupsPrinters();
    const Picture picture(60, 40);
    ASSERT_EQ(printers->PrintImage(picture.raster(), printer.uri(), "na_index-4x6_4x6in", 1, {}), kPrintOk);
    ASSERT_TRUE(printer.waitForJobs(1));
    std::uint32_t state = 0;
    // The printer may raise the reasons after the job arrives, so the status is polled for up to
    // 10 s. On failure the last word read is printed in hex.
    EXPECT_TRUE(testing::waitUntil(
        [&] {
            state = PrinterStatus(*printers, printer.uri(), true);
            return state == c.expected;
        },
        10s))
        << std::hex << state;
    EXPECT_EQ(MapPrinterStatus(state), c.code);
    EXPECT_EQ(PrinterStateText(state), c.text);
    // This printer is fresh, so its only job, front(), is the one just printed.
    const testing::ReceivedJob job = printer.jobs().front();
    EXPECT_EQ(job.attributes.at("IPP_MEDIA"), "na_index-4x6_4x6in");
    const testing::PdfProbe probe = testing::probePdf(job.document);
    EXPECT_NEAR(probe.mediaWidth, 432, 0.01); // the tall 4 x 6 page printed sideways
    EXPECT_NEAR(probe.mediaHeight, 288, 0.01);
}

TEST_F(PrinterFaults, BorderlessSheetAsksForTheZeroMarginPaperAndCoversIt)
{
    testing::TempHome home;
    PeerFolder folder;
    TestPhotoPrinter printer(*s_dbus, folder.path());
    const std::unique_ptr<Printers> printers = makeCupsPrinters();
    const std::vector<PaperInfo> papers = printers->papers(printer.uri());
    const PaperInfo *photo = findPaper(papers, "na_index-4x6_4x6in");
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(photo->borderless); // the printer lists it with no margins

    const Picture picture(1795, 1204);
    // Zero copies and 0.04 in margins with the borderless flag set. The test expects these margins
    // to be ignored because this paper allows borderless printing.
    ASSERT_EQ(
        printers->PrintImage(picture.raster(), printer.uri(), "na_index-4x6_4x6in", 0, {0.04, 0.04, 0.04, 0.04, true}),
        kPrintOk);
    ASSERT_TRUE(printer.waitForJobs(1));
    const testing::ReceivedJob job = printer.jobs().front();
    ASSERT_TRUE(job.attributes.count("IPP_MEDIA_COL"));
    EXPECT_NE(job.attributes.at("IPP_MEDIA_COL").find("media-left-margin=0"), std::string::npos)
        << job.attributes.at("IPP_MEDIA_COL");
    const testing::PdfProbe probe = testing::probePdf(job.document);
    // The image starts at the left edge, spans the full page width and is at least as tall as the
    // page. It therefore overhangs the page rather than leaving a border.
    EXPECT_NEAR(probe.drawnX, 0, 0.01);
    EXPECT_NEAR(probe.drawnWidth, probe.mediaWidth, 0.01);
    EXPECT_GE(probe.drawnHeight, probe.mediaHeight);
}

// The printer's own word on each job: an aborted one, then completed ones, asked at the
// printer's address and through a queue in front of it.
TEST_F(PrinterFaults, JobsAreFollowedToTheirEnd)
{
    testing::TempHome home;
    PeerFolder folder;
    TestPhotoPrinter printer(*s_dbus, folder.path() / "printer");
    PrivateCupsd cupsd(folder.path() / "cups");
    cupsd.addQueue("photo", printer.uri());
    const std::unique_ptr<Printers> printers = makeCupsPrinters();
    const Picture picture(60, 40);
    // Polls the job for up to 20 s until its stage is an end stage, and returns the last report
    // either way. A timeout therefore shows up as a wrong stage in the expectation.
    const auto endOf = [&](const std::string &name, int jobId) {
        JobReport report;
        testing::waitUntil(
            [&] {
                report = printers->job(name, jobId);
                return jobEnded(report.stage);
            },
            20s);
        return report;
    };

    // FAIL makes the printer abort the next job. lastJobId is read right after printing, before
    // any other job is sent.
    printer.setControl("FAIL\n");
    ASSERT_EQ(printers->PrintImage(picture.raster(), printer.uri(), "", 1, {}), kPrintOk);
    const int jobId = printers->lastJobId();
    ASSERT_GT(jobId, 0);
    const JobReport aborted = endOf(printer.uri(), jobId);
    EXPECT_EQ(aborted.stage, JobStage::Aborted);
    // Clearing the control lets the remaining jobs complete.
    printer.setControl("");
    for (const std::string &name : {printer.uri(), std::string("photo")}) {
        ASSERT_EQ(printers->PrintImage(picture.raster(), name, "", 2, {}), kPrintOk);
        EXPECT_EQ(endOf(name, printers->lastJobId()).stage, JobStage::Completed) << name;
    }
    // A job number that was never submitted reads as Unknown rather than as an end stage.
    EXPECT_EQ(printers->job("photo", 9999).stage, JobStage::Unknown);
}

// A printer that reports its ribbon: names, types and levels as it says them.
TEST_F(PrinterFaults, SuppliesAreReadFromThePrinter)
{
    testing::TempHome home;
    PeerFolder folder;
    TestPhotoPrinter printer(*s_dbus, folder.path());
    // The levels are 8 and -3; the negative level shows as "unknown" in the supplies text.
    printer.setControl("ATTR: marker-names=Ribbon,Paper marker-types=ink-ribbon,other marker-levels=8,-3\n");
    const std::unique_ptr<Printers> printers = makeCupsPrinters();
    const Picture picture(60, 40);
    ASSERT_EQ(printers->PrintImage(picture.raster(), printer.uri(), "", 1, {}), kPrintOk);
    std::vector<PrinterSupply> supplies;
    // Supplies appear only once the printer has reported them after the job, hence the poll.
    EXPECT_TRUE(testing::waitUntil(
        [&] {
            supplies = printers->state(printer.uri()).supplies;
            return supplies.size() == 2;
        },
        10s));
    ASSERT_EQ(supplies.size(), 2u);
    EXPECT_EQ(supplies[0].name, "Ribbon");
    EXPECT_EQ(supplies[0].type, "ink-ribbon");
    EXPECT_EQ(supplies[0].level, 8);
    EXPECT_EQ(suppliesText(supplies), "Ribbon 8%, Paper unknown");
}

// tonerLow and paused set their bits yet map to code 0. Each instantiated test is named after its
// case's name field.
INSTANTIATE_TEST_SUITE_P(
    Reasons, PrinterFaults,
    ::testing::Values(FaultCase{"healthy", "", 0, 0, ""},
                      FaultCase{"mediaEmpty", "STATE: +media-empty\n", ps::PaperOut | ps::PaperProblem, 5,
                                " PRINTER_STATUS_PAPER_OUT PRINTER_STATUS_PAPER_PROBLEM"},
                      FaultCase{"mediaJam", "STATE: +media-jam\n", ps::PaperJam, 2, " PRINTER_STATUS_PAPER_JAM"},
                      FaultCase{"coverOpen", "STATE: +cover-open\n", ps::DoorOpen, 8, " PRINTER_STATUS_DOOR_OPEN"},
                      FaultCase{"tonerLow", "STATE: +toner-low\n", ps::TonerLow, 0, " PRINTER_STATUS_TONER_LOW"},
                      FaultCase{"tonerEmpty", "STATE: +toner-empty\n", ps::NoToner, 4, " PRINTER_STATUS_NO_TONER"},
                      FaultCase{"paused", "STATE: +paused\n", ps::Paused, 0, " PRINTER_STATUS_PAUSED"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CupsUnreachable, PrinterAddressWithNobodyListeningIsOffline)
{
    const std::unique_ptr<Printers> printers = makeCupsPrinters();
    // freeLoopbackPort gives a port with nobody listening, so any connection to this address
    // fails.
    const std::string uri = "ipp://127.0.0.1:" + std::to_string(testing::freeLoopbackPort()) + "/ipp/print";
    const Picture picture(10, 10);
    EXPECT_EQ(printers->PrintImage(picture.raster(), uri, "", 1, {}), kPrintCannotOpen);
    EXPECT_EQ(PrinterStatus(*printers, uri, true), ps::Offline);
}

} // namespace
} // namespace velano
