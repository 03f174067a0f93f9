/*
 * Checks the print stage: how layOutSheet places a page on a landscape sheet, and how PrintStage
 * and reprintSheet archive, send, follow and count a sheet against FakePrinters, which records
 * each page, each job question and each cancelled job. Each PrintStageTest runs on a TempHome
 * whose config.ini and day log the helper methods read back, with a ManualClock installed so that
 * the archive's timestamped name and the log's file name are known in advance. request() reads the
 * settings from config.ini when it builds the request, so a test writes its options before calling
 * it. Parameterised suites cover the printer's page sizes, its states and its job reports.
 */
#include "print_stage.h"
#include "codecs.h"
#include "printer_setup.h"

#include "clock.h"
#include "inifile.h"
#include "paths.h"
#include "settings.h"

#include "fakes/fake_printers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano::imaging {
namespace {
namespace fs = std::filesystem;
namespace ps = printer_status;

// A page of w x h: red, with a key-coloured (pure green) square at its top-left corner.
Image markedPage(int w, int h)
{
    Image page = Image::rgb(w, h);
    page.fill(200, 0, 0);
    // The key square is 4 x 4, so every pixel from 4 on, along either axis, keeps the red.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t *p = page.pixel(x, y);
            p[0] = 0, p[1] = 255, p[2] = 0;
        }
    return page;
}

bool isWhite(const Image &image, int x, int y)
{
    const uint8_t *p = image.pixel(x, y);
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

bool isRed(const Image &image, int x, int y)
{
    const uint8_t *p = image.pixel(x, y);
    return p[0] == 200 && p[1] == 0 && p[2] == 0;
}

TEST(LayOutSheet, LandscapePageIsPrintedUnturned)
{
    // A 152 x 102 page already fits the landscape sheet, so it keeps its size and orientation.
    const Image sheet = layOutSheet(markedPage(152, 102), true);
    EXPECT_EQ(sheet.width(), 152);
    EXPECT_EQ(sheet.height(), 102);
    EXPECT_TRUE(isWhite(sheet, 0, 0)); // key colour left out
    EXPECT_TRUE(isRed(sheet, 5, 5));
}

TEST(LayOutSheet, PortraitPageWithoutCutWidthIsTurnedCounterClockwise)
{
    // Turned counter-clockwise, the page's top-right corner reaches the sheet's top-left, which is
    // why (0, 0) is red.
    const Image sheet = layOutSheet(markedPage(102, 152), false);
    EXPECT_EQ(sheet.width(), 152);
    EXPECT_EQ(sheet.height(), 102);
    // The page's top-left corner ends at the sheet's bottom-left.
    EXPECT_TRUE(isWhite(sheet, 0, 101));
    EXPECT_TRUE(isRed(sheet, 0, 0));
}

TEST(LayOutSheet, StripWithCutWidthBecomesTwoStripsOnALandscapeSheet)
{
    // Two 51-wide strips, each turned, stack to 2 x 51 = 102 rows: the first fills rows 51 to 101
    // and the second rows 0 to 50. The second strip's key square therefore covers rows 47 to 50,
    // so row 45 is red, and column 10 lies past every square.
    const Image sheet = layOutSheet(markedPage(51, 152), true);
    EXPECT_EQ(sheet.width(), 152);
    EXPECT_EQ(sheet.height(), 102);
    // Each strip's marked corner: the first at the bottom-left, the second 51 rows up.
    EXPECT_TRUE(isWhite(sheet, 0, 101));
    EXPECT_TRUE(isWhite(sheet, 0, 50));
    EXPECT_TRUE(isRed(sheet, 0, 45));
    EXPECT_TRUE(isRed(sheet, 10, 60));
}

// The print stage on a temporary installation with a recording printer layer.
class PrintStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // setClock installs the fixed clock for the stage, which fixes the archive's timestamp and
        // the log file's name.
        m_clock = std::make_shared<ManualClock>(fromLocal({2024, 1, 1, 12, 0, 0}));
        setClock(m_clock);
        FakePrinter &printer = m_printers.add("Photo");
        printer.papers = {{"om_small-photo_100x150mm", "10X15", "", 10000, 15000}};
    }
    using FakePrinter = testing::FakePrinters::Printer;

    // Every request aims at the one fake printer with the booth's margin default; its output path
    // is the fixed arc/Img_print.jpg, while the log, and a request without a path, use the
    // timestamped archive name.
    PrintStageRequest request(int copies = 1)
    {
        PrintStageRequest r;
        r.printers = &m_printers;
        r.printerName = "Photo";
        r.paperName = "10x15";
        r.copies = copies;
        r.outputPath = m_home.file("arc/Img_print.jpg").string();
        r.settings = readPrintSettings();
        r.settings.margins = readPrintMargins(kBoothMarginDefault);
        return r;
    }
    // Counters are read fresh from config.ini on each call, so they show what the stage wrote; an
    // empty string means the key was never written.
    std::string counter(const char *key) { return IniFile(resolvePath("config.ini")).read("paperlicznik", key); }
    std::string paperLeft() { return IniFile(resolvePath("config.ini")).read("options", "licznik"); }
    std::string log() { return m_home.read("logs/010124.txt"); }
    // Writes the limit and the count as option fields in the form readPrintLimit reads back: after
    // setLimit(100, 99), a two-copy print gives a count of 101.
    void setLimit(int limit, int count)
    {
        setfieldbyini("opcje01", "max" + std::to_string(limit) + "print", true, kOptions, true, kBoothProduct, true);
        setfieldbyini("opcje02", "max1on", true, kOptions, true, kBoothProduct, true);
        setfieldbyini("opcje03", "max" + std::to_string(count) + "print", true, kOptions, true, kBoothProduct, true);
    }

    testing::TempHome m_home;
    std::shared_ptr<ManualClock> m_clock;
    testing::FakePrinters m_printers;
};

TEST_F(PrintStageTest, GoodPrintKeepsEveryPixelAndIsArchivedPrintedAndCounted)
{
    // The 1795 x 1204 page fits the tall page used sideways and is sent unscaled; one sheet leaves
    // 700 - 1 = 699 on the paper count.
    const PrintStageResult result = PrintStage(markedPage(1795, 1204), request());
    ASSERT_EQ(m_printers.pages.size(), 1u);
    const testing::FakePrinters::Page &page = m_printers.pages.front();
    EXPECT_EQ(page.width, 1795); // the tall 4 x 6 in page is used sideways: nothing shrinks
    EXPECT_EQ(page.height, 1204);
    EXPECT_EQ(page.paperName, "10x15");
    EXPECT_EQ(page.copies, 0); // "Copies_show" off: no copy count
    // The booth margin default is 1 mm, 1 / 25.4 = 0.03937 in, with the border kept.
    EXPECT_NEAR(page.margins.left, 0.03937, 1e-5);
    EXPECT_FALSE(page.margins.borderless);
    EXPECT_TRUE(fs::exists(result.layoutPath));
    EXPECT_EQ(result.prints, 1);
    EXPECT_EQ(result.code, 0);
    EXPECT_FALSE(result.statusCode);
    EXPECT_EQ(counter("countwyd"), "1");
    EXPECT_EQ(counter("countglb"), "1");
    EXPECT_EQ(paperLeft(), "699");
    const std::string lines = log();
    EXPECT_NE(lines.find("; Drukarka: Photo"), std::string::npos) << lines;
    // The log names the timestamped archive, not the request's output path.
    EXPECT_NE(lines.find("; Wydruk:" + m_home.file("arc/Img20240101120000_print.jpg").string()), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Stan papieru : 699"), std::string::npos);
}

// The printer's default page (device pixels) and the sheet a 1795 x 1204 page becomes.
struct PrinterPage {
    const char *name;
    int width, height;
    int sheetWidth, sheetHeight;
};

class SheetOnPrinterPage : public PrintStageTest, public ::testing::WithParamInterface<PrinterPage> {};

TEST_P(SheetOnPrinterPage, IsEnlargedForFinerPrintersAndNeverShrunk)
{
    // Sets the fake printer's default page in device pixels before the stage asks for it.
    FakePrinter &printer = m_printers.printers["Photo"];
    printer.width = GetParam().width;
    printer.height = GetParam().height;
    PrintStage(markedPage(1795, 1204), request());
    ASSERT_EQ(m_printers.pages.size(), 1u);
    EXPECT_EQ(m_printers.pages.front().width, GetParam().sheetWidth);
    EXPECT_EQ(m_printers.pages.front().height, GetParam().sheetHeight);
}

// The sheet is scaled up to fill the page used sideways but never shrunk below 1795 x 1204. At 600
// dpi the factor is 2400 / 1204 ≈ 1.993, so the sheet is 1795 x 1.993 ≈ 3578 by 2400; at 300 and
// 150 dpi the factor is at most 1, and the size stays.
INSTANTIATE_TEST_SUITE_P(Pages, SheetOnPrinterPage,
                         ::testing::Values(PrinterPage{"TallAt300Dpi", 1200, 1800, 1795, 1204},
                                           PrinterPage{"WideAt300Dpi", 1800, 1200, 1795, 1204},
                                           PrinterPage{"TallAt600Dpi", 2400, 3600, 3578, 2400},
                                           PrinterPage{"TallAt150Dpi", 600, 900, 1795, 1204}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrintStageTest, PageWithoutKeyColourIsArchivedAndPrintedFromItsOwnJpeg)
{
    // A page with no key colour and its own JPEG given: the archive and the printer both receive
    // those very bytes, with no new encoding.
    Image page = Image::rgb(1795, 1204);
    page.fill(10, 120, 230);
    PrintStageRequest r = request();
    r.pageJpeg = encodeJpeg(page);
    const PrintStageResult result = PrintStage(page, r);
    EXPECT_TRUE(m_home.read("arc/Img_print.jpg") == r.pageJpeg);
    ASSERT_EQ(m_printers.pages.size(), 1u);
    EXPECT_TRUE(m_printers.pages.front().jpeg == r.pageJpeg);

    // Key-coloured pixels turn white on the sheet, so it is encoded afresh.
    m_printers.pages.clear();
    // The output path is the same as in the first run, so result.layoutPath names this archive
    // too; JPEG loss allows for near white at the key pixel, over 240 in red and green.
    const Image marked = markedPage(1795, 1204);
    r.pageJpeg = encodeJpeg(marked);
    PrintStage(marked, r);
    const Image archived = readJpeg(result.layoutPath);
    EXPECT_FALSE(m_home.read("arc/Img_print.jpg") == r.pageJpeg);
    EXPECT_GT(archived.pixel(1, 1)[1], 240);
    EXPECT_GT(archived.pixel(1, 1)[0], 240);
}

TEST_F(PrintStageTest, BorderlessSettingIsPassedToThePrinter)
{
    // Written for the sister product, yet readPrintSettings in request() reads it as borderless.
    setfieldbyini("print_borderless", "1", false, kOptions, true, kSisterProduct);
    PrintStageRequest r = request();
    EXPECT_TRUE(r.settings.borderless);
    PrintStage(markedPage(1795, 1204), r);
    ASSERT_EQ(m_printers.pages.size(), 1u);
    EXPECT_TRUE(m_printers.pages.front().margins.borderless);
}

TEST_F(PrintStageTest, ChosenCopiesAreAskedForAndCounted)
{
    m_home.write("config.ini", "[options]\r\nCopies_show=1\r\n");
    // Three copies ask the printer for 3 and count 3 in every counter; the paper count goes 700 -
    // 3 = 697.
    const PrintStageResult result = PrintStage(markedPage(300, 200), request(3));
    ASSERT_EQ(m_printers.pages.size(), 1u);
    EXPECT_EQ(m_printers.pages.front().copies, 3);
    EXPECT_EQ(result.prints, 3);
    EXPECT_EQ(counter("countwyd"), "3");
    EXPECT_EQ(counter("countday"), "3");
    EXPECT_EQ(counter("countglb"), "3");
    EXPECT_EQ(paperLeft(), "697");
}

// One printer state, the number of jobs the fake reports still queued after the print, and the
// code the result should carry.
struct FaultCase {
    const char *name;
    std::uint32_t state;
    int queued;
    int expectedCode;
};
class PrinterStateAfterPrint : public PrintStageTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PrinterStateAfterPrint, FaultStopsCountingTonerLowDoesNot)
{
    const FaultCase &c = GetParam();
    m_printers.printers["Photo"].state.status = c.state;
    m_printers.jobsLeftAfterPrint = c.queued;
    const PrintStageResult result = PrintStage(markedPage(300, 200), request());
    EXPECT_EQ(m_printers.pages.size(), 1u); // the sheet was sent either way
    EXPECT_EQ(result.code, c.expectedCode);
    // A zero code counts the sheet and sets no status; any other code is a printer fault with
    // status 4, printerWorks false and neither counter written.
    if (c.expectedCode == 0) {
        EXPECT_FALSE(result.statusCode);
        EXPECT_EQ(counter("countglb"), "1");
    } else {
        EXPECT_EQ(result.statusCode, 4);
        EXPECT_FALSE(result.printerWorks);
        EXPECT_EQ(counter("countglb"), "");
        EXPECT_EQ(paperLeft(), "");
        EXPECT_NE(log().find("; *** Awaria - Drukarki"), std::string::npos);
    }
}

// Worked codes: paper out gives 1, a jam 2, an open door 8 even with toner low beside it, and two
// queued jobs 6; toner low alone and a single queued job stay at 0.
INSTANTIATE_TEST_SUITE_P(States, PrinterStateAfterPrint,
                         ::testing::Values(FaultCase{"healthy", 0, 0, 0},
                                           FaultCase{"tonerLowAlone", ps::TonerLow, 0, 0},
                                           FaultCase{"paperOut", ps::PaperOut, 0, 1},
                                           FaultCase{"jam", ps::PaperJam, 0, 2},
                                           FaultCase{"doorOpen", ps::DoorOpen | ps::TonerLow, 0, 8},
                                           FaultCase{"twoJobsQueued", 0, 2, 6}, FaultCase{"oneJobQueued", 0, 1, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrintStageTest, LimitReachedByThisPrintStoresTheCountAndSetsStatus11)
{
    m_home.write("config.ini", "[options]\r\nCopies_show=1\r\n");
    // 99 + 2 = 101 passes the limit of 100, so the status is 11, and the sheet is still sent.
    setLimit(100, 99);
    const PrintStageResult result = PrintStage(markedPage(300, 200), request(2));
    EXPECT_EQ(result.statusCode, 11);
    EXPECT_EQ(readPrintLimit().count, 101);
    EXPECT_NE(log().find("; ilmax99print"), std::string::npos);
    EXPECT_EQ(m_printers.pages.size(), 1u);
}

TEST_F(PrintStageTest, PaperCounterUsedUpSetsStatus1)
{
    // A paper count of 2 minus 3 copies leaves -1: the count goes below zero instead of stopping
    // at it, and the status becomes 1.
    m_home.write("config.ini", "[options]\r\nCopies_show=1\r\nlicznik=2\r\n");
    const PrintStageResult result = PrintStage(markedPage(300, 200), request(3));
    EXPECT_EQ(result.statusCode, 1);
    EXPECT_EQ(paperLeft(), "-1");
}

TEST_F(PrintStageTest, WithoutAPrinterNothingIsPrintedOrCountedButTheLayoutIsArchived)
{
    PrintStageRequest r = request();
    // With no printer and no output path, nothing is sent or counted, and the layout falls back to
    // the timestamped archive name.
    r.printerName.clear();
    r.outputPath.clear();
    const PrintStageResult result = PrintStage(markedPage(300, 200), r);
    EXPECT_FALSE(result.printerKnown);
    EXPECT_FALSE(result.statusCode);
    EXPECT_TRUE(m_printers.pages.empty());
    EXPECT_EQ(result.layoutPath, m_home.file("arc/Img20240101120000_print.jpg").string());
    EXPECT_TRUE(fs::exists(result.layoutPath));
    EXPECT_EQ(counter("countglb"), "");
}

TEST_F(PrintStageTest, NoprintStopsAfterArchivingTheLayout)
{
    PrintStageRequest r = request();
    // noprint ends the stage after the archive, so no page reaches the printer and no print line
    // is logged.
    r.noprint = true;
    const PrintStageResult result = PrintStage(markedPage(300, 200), r);
    EXPECT_TRUE(fs::exists(result.layoutPath));
    EXPECT_TRUE(m_printers.pages.empty());
    EXPECT_EQ(log().find("Wydruk:"), std::string::npos);
}

TEST_F(PrintStageTest, PrinterThatDoesNotExistIsAFault)
{
    PrintStageRequest r = request();
    // An unknown printer name fails when it is opened, giving state Offline and status 4.
    r.printerName = "Gone";
    const PrintStageResult result = PrintStage(markedPage(300, 200), r);
    EXPECT_EQ(result.printResult, kPrintCannotOpen);
    EXPECT_EQ(result.state, ps::Offline);
    EXPECT_EQ(result.statusCode, 4);
    EXPECT_TRUE(fs::exists(result.layoutPath)); // archived unscaled
}

// A printer that looks ready but took no page (a driver queue the layer could not ask,
// a job the scheduler refused): a fault with its reason, nothing counted.
TEST_F(PrintStageTest, APageNotSentIsAFaultThoughThePrinterLooksReady)
{
    // The fake refuses the page with this result while its state stays ready; the stage turns that
    // into state Error and status 4.
    m_printers.printers["Photo"].printResult = kPrintNoDeviceContext;
    const PrintStageResult result = PrintStage(markedPage(300, 200), request());
    EXPECT_TRUE(m_printers.pages.empty());
    EXPECT_EQ(result.printResult, kPrintNoDeviceContext);
    EXPECT_EQ(result.statusCode, 4);
    EXPECT_EQ(result.state, ps::Error); // so the panel names a reason
    EXPECT_FALSE(result.printerWorks);
    EXPECT_EQ(result.sheetsCounted, 0);
    EXPECT_EQ(counter("countglb"), "");
    EXPECT_EQ(paperLeft(), "");
    EXPECT_NE(log().find("; Print not sent to Photo (-1): refused by the test"), std::string::npos) << log();
    EXPECT_NE(log().find("; *** Awaria - Drukarki"), std::string::npos);
}

// Each sheet's job is followed to its end: only a completed job is counted, all its
// copies; a job that failed or never ends is a printer fault with its reason logged.
struct JobCase {
    const char *name;
    std::vector<JobReport> reports; // what the printer says at each question
    bool keepLast;                  // the last report stays (a job that never ends)
    bool follow;                    // "print_follow_job"
    std::optional<int> status;
    int counted;
    const char *logLine;
    bool reprint = false;      // nothing came out: the sheet may be printed again
    bool cancelled = false;    // the stopped job was cancelled in its queue
    std::uint32_t printer = 0; // the printer's state while the job is followed
};
class JobFollowing : public PrintStageTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(JobFollowing, CountsOnlyCompletedJobsWithTheirCopies)
{
    const JobCase &c = GetParam();
    // print_job_wait=1 limits following to 1 s, so the stalled and pending cases end inside the 5
    // s check.
    m_home.write("config.ini", std::string("[options]\r\nCopies_show=1\r\nprint_job_wait=1\r\nprint_follow_job=") +
                                   (c.follow ? "1" : "0") + "\r\n");
    m_printers.jobReports = c.reports;
    m_printers.keepLastJobReport = c.keepLast;
    m_printers.printers["Photo"].state.status = c.printer;
    const auto begin = std::chrono::steady_clock::now();
    const PrintStageResult result = PrintStage(markedPage(300, 200), request(3));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(m_printers.pages.size(), 1u);
    EXPECT_EQ(m_printers.pages.front().copies, 3);
    EXPECT_EQ(result.statusCode, c.status);
    EXPECT_EQ(result.sheetsCounted, c.counted);
    // countglb stays unwritten when nothing is counted.
    EXPECT_EQ(counter("countglb"), c.counted ? std::to_string(c.counted) : "");
    EXPECT_NE(log().find(c.logLine), std::string::npos) << log();
    if (!c.follow)
        EXPECT_TRUE(m_printers.jobQuestions.empty());
    if (c.status == 4)
        EXPECT_EQ(result.state, c.printer ? c.printer : ps::Error);
    EXPECT_EQ(result.reprint.has_value(), c.reprint);
    if (result.reprint) {
        EXPECT_EQ(result.reprint->sheetPath, m_home.file("arc/Img_print.jpg").string());
        EXPECT_EQ(result.reprint->printer, "Photo");
        EXPECT_EQ(result.reprint->paper, "10x15");
        EXPECT_EQ(result.reprint->copies, 3);
    }
    // The fake numbers its first job 1, so a cancelled job shows as {1}.
    EXPECT_EQ(m_printers.cancelledJobs, c.cancelled ? std::vector<int>{1} : std::vector<int>{});
}

// Worked cases: processing then completed counts all 3. Aborted or stopped offers a reprint, and a
// stopped job is also cancelled. Pending on a printer out of paper is cancelled, with state
// PaperOut. Canceled and stalled are faults with no reprint. An unknown stage counts as sent. With
// following off, the aborted report is never asked for and all 3 count.
INSTANTIATE_TEST_SUITE_P(
    Jobs, JobFollowing,
    ::testing::Values(
        JobCase{"completedAfterProcessing",
                {{JobStage::Processing, {}, ""}, {JobStage::Completed, {"job-completed-successfully"}, ""}},
                false,
                true,
                std::nullopt,
                3,
                "; Print job 1 on Photo completed: 3 sheet(s)"},
        JobCase{"aborted",
                {{JobStage::Aborted, {"job-aborted-by-system"}, "Printer jammed"}},
                false,
                true,
                4,
                0,
                "; Print job 1 on Photo aborted (job-aborted-by-system): Printer jammed",
                true},
        JobCase{"stopped",
                {{JobStage::Stopped, {"job-stopped"}, ""}},
                false,
                true,
                4,
                0,
                "; Print job 1 on Photo stopped (job-stopped)",
                true,
                true},
        JobCase{"pendingOnAPrinterWithoutPaper",
                {{JobStage::Pending, {"job-incoming"}, ""}},
                true,
                true,
                4,
                0,
                "; Print job 1 on Photo pending, the printer in fault: not counted (job-incoming)",
                true,
                true,
                ps::PaperOut},
        JobCase{"canceled",
                {{JobStage::Canceled, {"job-canceled-by-operator"}, ""}},
                false,
                true,
                4,
                0,
                "; Print job 1 on Photo canceled (job-canceled-by-operator)"},
        JobCase{"stalled",
                {{JobStage::Processing, {"job-printing"}, ""}},
                true,
                true,
                4,
                0,
                "; Print job 1 on Photo still processing after 1 s: not counted (job-printing)"},
        JobCase{"cannotBeAsked",
                {{JobStage::Unknown, {}, ""}},
                false,
                true,
                std::nullopt,
                3,
                "; Print job 1 on Photo could not be followed: counted as sent"},
        JobCase{"followingOff", {{JobStage::Aborted, {}, ""}}, false, false, std::nullopt, 3, "; Stan papieru"}),
    [](const auto &info) { return std::string(info.param.name); });

// A reprint prints the archived sheet as it stands: the same JPEG, the same paper and
// copies, counted once its job completed; the archive is left as it was.
TEST_F(PrintStageTest, AReprintSendsTheArchivedSheetAndCountsItOnce)
{
    m_home.write("config.ini", "[options]\r\nCopies_show=1\r\n");
    // The first print sends 2 copies; the archive's bytes and write time are kept to show later
    // that the reprint leaves them untouched.
    const PrintStageResult first = PrintStage(markedPage(300, 200), request(2));
    ASSERT_EQ(m_printers.pages.size(), 1u);
    const std::string archived = m_home.read("arc/Img_print.jpg");
    const auto written = std::filesystem::last_write_time(m_home.file("arc/Img_print.jpg"));
    std::vector<std::string> traced;
    // reprintSheet takes the archived path, printer, paper and copies, then the settings, the
    // caller and an optional trace; the fake numbers this second job 2, and its completion adds 2
    // to the earlier 2, making 4.
    const PrintStageResult again =
        reprintSheet({first.layoutPath, "Photo", "10x15", 2}, m_printers, readPrintSettings(), PrintCaller::Booth,
                     [&](const std::string &line) { traced.push_back(line); });
    ASSERT_EQ(m_printers.pages.size(), 2u);
    EXPECT_EQ(m_printers.pages[1].jpeg, archived);
    EXPECT_EQ(m_printers.pages[1].paperName, "10x15");
    EXPECT_EQ(m_printers.pages[1].copies, 2);
    EXPECT_EQ(again.statusCode, std::nullopt);
    EXPECT_EQ(again.sheetsCounted, 2);
    EXPECT_EQ(counter("countglb"), "4");
    EXPECT_EQ(std::filesystem::last_write_time(m_home.file("arc/Img_print.jpg")), written);
    EXPECT_EQ(traced, (std::vector<std::string>{"print job 2 accepted by Photo", "print job 2 completed"}));

    // A sheet that is gone is a printer fault, and nothing is sent.
    std::filesystem::remove(m_home.file("arc/Img_print.jpg"));
    const PrintStageResult missing =
        reprintSheet({first.layoutPath, "Photo", "10x15", 2}, m_printers, readPrintSettings(), PrintCaller::Booth);
    EXPECT_EQ(missing.statusCode, 4);
    EXPECT_EQ(m_printers.pages.size(), 2u);
    EXPECT_NE(log().find("Reprint of " + first.layoutPath + " impossible: "), std::string::npos) << log();
}

TEST_F(PrintStageTest, PrintHelperWritesNoneOfTheBoothsLines)
{
    // The count starts at 5 under a limit of 100, so the helper's print raises it to 6 with no
    // status.
    setLimit(100, 5);
    PrintStageRequest r = request();
    r.caller = PrintCaller::Helper;
    r.settings = readPrintSettings();
    const PrintStageResult result = PrintStage(markedPage(300, 200), r);
    EXPECT_FALSE(result.statusCode);
    EXPECT_EQ(counter("countglb"), "1");
    EXPECT_EQ(readPrintLimit().count, 6);
    // Only the job's own end is logged, as the booth logs it.
    const std::string lines = log();
    EXPECT_NE(lines.find("; Print job 1 on Photo completed: 1 sheet(s)"), std::string::npos);
    for (const char *boothOnly : {"Drukarka: ", "Wydruk:", "; il", "Stan papieru"})
        EXPECT_EQ(lines.find(boothOnly), std::string::npos) << boothOnly;
}

TEST(PrintMargins, DefaultsAreWrittenOnlyWhenTheSectionIsMissing)
{
    testing::TempHome home;
    // With no [Printer] section, the helper default is written to it with six decimals: 0.039370.
    const PrintMargins helper = readPrintMargins(kHelperMarginDefault);
    EXPECT_DOUBLE_EQ(helper.bottom, 0.03937);
    EXPECT_EQ(IniFile(resolvePath("config.ini")).read("Printer", "MarginBottom"), "0.039370");

    // A comma decimal, 0,5, reads as 0.5; a non-number falls back to the default; a key missing
    // from an existing section is read as the default but not written.
    home.write("config.ini", "[Printer]\r\nMarginLeft=0,5\r\nMarginTop=0.25\r\nMarginRight=x\r\n");
    const PrintMargins booth = readPrintMargins(kBoothMarginDefault);
    EXPECT_DOUBLE_EQ(booth.left, 0.5);
    EXPECT_DOUBLE_EQ(booth.top, 0.25);
    EXPECT_NEAR(booth.right, 0.03937, 1e-5);  // not a number: the default
    EXPECT_NEAR(booth.bottom, 0.03937, 1e-5); // missing key in an existing section
    EXPECT_EQ(IniFile(resolvePath("config.ini")).read("Printer", "MarginBottom"), "");
}

} // namespace
} // namespace velano::imaging
