// The print helper program end to end on a temporary installation with the virtual printer.
#include "helper_installation.h"

#include "platform/pdf_probe.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velano {
namespace {
namespace fs = std::filesystem;
using testing::HelperInstallation;

class PrintHelperProgram : public ::testing::Test {
protected:
    HelperInstallation m_install;
};

TEST_F(PrintHelperProgram, ChosenCopiesArePrintedCountedAndReportedAsZero)
{
    m_install.writeConfig("", "Copies_show=1\r\n");
    const imaging::PrintJob job = m_install.job(3);
    // The job file goes where the helper reads it; runHelper returns only once the program has
    // exited, with its status and output.
    imaging::writePrintJob(imaging::paramFilePath(), job);

    const testing::RunResult result = m_install.runHelper();
    ASSERT_EQ(result.status, 0) << result.err;
    // Lines end in CR LF: the answer code, then the printer's state word and the number of sheets
    // sent.
    EXPECT_EQ(m_install.param(), "0\r\nstate=0\r\nsheets=3\r\n"); // the state word and sheets beside it
    EXPECT_EQ(m_install.sheetCount(), 3u);
    EXPECT_EQ(m_install.config("paperlicznik", "countwyd"), "3");
    EXPECT_EQ(m_install.config("paperlicznik", "countday"), "3");
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "3");
    // Three sheets come off the paper count, which therefore began at 700: 700 - 3 = 697.
    EXPECT_EQ(m_install.config("options", "licznik"), "697");
    EXPECT_TRUE(fs::exists(job.printFile)); // the layout, archived under line 13
    // The helper writes its margin default when the section is missing: 1 mm is 1 / 25.4 =
    // 0.039370 in.
    EXPECT_EQ(m_install.config("Printer", "MarginTop"), "0.039370");

    const std::string log = m_install.log();
    EXPECT_NE(log.find("kvDoIt; START print"), std::string::npos) << log;
    EXPECT_NE(log.find("kvDoIt; " + job.photos[0]), std::string::npos);
    EXPECT_NE(log.find("kvDoIt; ** Drukarka status: 0"), std::string::npos);
    EXPECT_NE(log.find("kvDoIt; END print"), std::string::npos);
    // The helper's run leaves out the booth's own lines.
    for (const char *boothOnly : {"Drukarka: ", "Wydruk:", "; il", "Stan papieru"})
        EXPECT_EQ(log.find(boothOnly), std::string::npos) << boothOnly;
}

TEST_F(PrintHelperProgram, WithoutCopiesShowOneSheetIsPrinted)
{
    // Copies_show is off here, so the job's three copies make one sheet.
    m_install.writeConfig();
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(3));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param(), "0\r\nstate=0\r\nsheets=1\r\n");
    EXPECT_EQ(m_install.sheetCount(), 1u);
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "1");
}

TEST_F(PrintHelperProgram, SheetCarriesTheWholePageCentredOnTheFourBySixPaper)
{
    m_install.writeConfig();
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(1));
    ASSERT_EQ(m_install.runHelper().status, 0);
    const std::vector<fs::path> sheets = m_install.sheets();
    ASSERT_EQ(sheets.size(), 1u);

    // poppler's own reading of the sheet: one picture of the page's 1795 x 1204 pixels.
    const testing::RunResult list = testing::run({"pdfimages", "-list", sheets.front().string()});
    ASSERT_EQ(list.status, 0) << list.err;
    std::istringstream lines(list.out);
    std::string header, rule, first;
    std::getline(lines, header);
    std::getline(lines, rule);
    std::getline(lines, first);
    std::istringstream fields(first);
    int page = 0, number = 0, width = 0, height = 0;
    std::string type;
    fields >> page >> number >> type >> width >> height;
    EXPECT_GE(width, 1795) << list.out;
    EXPECT_GE(height, 1204) << list.out;

    // Drawn in the middle of the landscape 6 x 4 in page, between the 1 mm margins.
    std::ifstream in(sheets.front(), std::ios::binary);
    // Sizes are in points, so 6 x 4 in is 432 x 288; equal gaps on opposite sides mean the picture
    // is centred, and the smaller gap is 1 mm, 72 / 25.4 ≈ 2.83 pt.
    const testing::PdfProbe probe = testing::probePdf({std::istreambuf_iterator<char>(in), {}});
    EXPECT_NEAR(probe.mediaWidth, 432, 0.01);
    EXPECT_NEAR(probe.mediaHeight, 288, 0.01);
    EXPECT_NEAR(probe.drawnX, probe.mediaWidth - probe.drawnX - probe.drawnWidth, 0.01);
    EXPECT_NEAR(probe.drawnY, probe.mediaHeight - probe.drawnY - probe.drawnHeight, 0.01);
    EXPECT_NEAR(std::min(probe.drawnX, probe.drawnY), 72 / 25.4, 0.01);
}

TEST_F(PrintHelperProgram, LimitReachedLeavesElevenAndPrintsNothing)
{
    m_install.writeConfig("", "Copies_show=1\r\n");
    // The count is already at its limit, so nothing prints and the answer is 11 alone, with no
    // state or sheets line.
    m_install.setLimit(5, 5);
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(1));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param(), "11\r\n");
    EXPECT_EQ(m_install.sheetCount(), 0u);
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "");
    EXPECT_NE(m_install.log().find("Blokada wydruku - przekroczony linit wydruków"), std::string::npos);
}

TEST_F(PrintHelperProgram, PrintThatReachesTheLimitIsCountedAndLeavesEleven)
{
    m_install.writeConfig("", "Copies_show=1\r\n");
    // One below the limit with two copies, the print still goes ahead: the count ends at 99 + 2 =
    // 101, and the answer is 11 followed by the usual lines.
    m_install.setLimit(100, 99);
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(2));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param(), "11\r\nstate=0\r\nsheets=2\r\n"); // printed and counted
    EXPECT_EQ(m_install.sheetCount(), 2u);
    EXPECT_EQ(readPrintLimit().count, 101);
}

TEST_F(PrintHelperProgram, PrinterThatDoesNotExistLeavesFour)
{
    // With no printer of that name nothing is sent, and the log carries the same state word as the
    // answer.
    m_install.writeConfig("Printername=Nowhere\r\n");
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(1));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param(), "4\r\nstate=128\r\nsheets=0\r\n"); // off line: the panel names it
    EXPECT_EQ(m_install.sheetCount(), 0u);
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "");
    const std::string log = m_install.log();
    EXPECT_NE(log.find("** Drukarka status: 128"), std::string::npos) << log;
    EXPECT_NE(log.find("*** Awaria - Drukarki"), std::string::npos);
}

TEST_F(PrintHelperProgram, MissingFirstShotLeavesTheJobUntouched)
{
    m_install.writeConfig();
    imaging::PrintJob job = m_install.job(1);
    // The first shot points at a file that does not exist, so the helper logs its start, stops
    // before its end line and leaves the job file as written.
    job.photos[0] = m_install.home().file("tmp/gone.jpg").string();
    imaging::writePrintJob(imaging::paramFilePath(), job);
    const std::string before = m_install.param();
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param(), before);
    EXPECT_EQ(m_install.sheetCount(), 0u);
    EXPECT_NE(m_install.log().find("START print"), std::string::npos);
    EXPECT_EQ(m_install.log().find("END print"), std::string::npos);
}

TEST_F(PrintHelperProgram, UnreadableShotEndsAtOnceWithTheErrorLogged)
{
    m_install.writeConfig();
    imaging::PrintJob job = m_install.job(1);
    // A shot's file is replaced by bytes no decoder accepts; the helper then exits with 1, unlike
    // the other failures, and leaves the job file unchanged.
    m_install.home().write("tmp/shot1.jpg", "\xFF\xD8\xFF\xE0 not a picture");
    imaging::writePrintJob(imaging::paramFilePath(), job);
    const std::string before = m_install.param();
    const testing::RunResult result = m_install.runHelper();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(m_install.param(), before);
    EXPECT_EQ(m_install.sheetCount(), 0u);
    EXPECT_NE(m_install.log().find("kvDoIt: "), std::string::npos) << m_install.log();
}

TEST_F(PrintHelperProgram, NoJobFileEndsWithoutWritingOne)
{
    m_install.writeConfig();
    ASSERT_EQ(m_install.runHelper().status, 0);
    // Even with no job file the helper makes the arc folder before ending.
    EXPECT_FALSE(fs::exists(m_install.home().file("tmp/param.dat")));
    EXPECT_TRUE(fs::is_directory(m_install.home().file("arc")));
}

struct BadJobFile {
    const char *name;
    const char *bytes;  // nullptr: "tmp/param.dat" is a folder
    const char *reason; // what the log says
};

class PrintHelperBadJob : public PrintHelperProgram, public ::testing::WithParamInterface<BadJobFile> {};

// Nothing printed and exit 0, as before, but the log says why and holds no raw bytes.
TEST_P(PrintHelperBadJob, EndsQuietlyButLogsWhy)
{
    m_install.writeConfig();
    const BadJobFile &c = GetParam();
    // A null bytes pointer puts a folder where the file should be, so reading it fails instead of
    // finding it empty.
    if (c.bytes)
        m_install.home().write("tmp/param.dat", c.bytes);
    else
        fs::create_directories(m_install.home().file("tmp/param.dat"));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.sheetCount(), 0u);
    const std::string log = m_install.log();
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    // Any byte below 0x20 other than CR and LF fails the check, so control bytes copied from the
    // job file must not reach the log; bytes from 0x7F up pass this check.
    for (const char ch : log)
        EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\r' || ch == '\n') << "raw byte in the log";
}

// Four bad files: an empty one, a folder, control bytes mixed with text, and a first shot that
// names a folder.
INSTANTIATE_TEST_SUITE_P(
    Files, PrintHelperBadJob,
    ::testing::Values(BadJobFile{"Empty", "", "no first shot"}, BadJobFile{"Folder", nullptr, "cannot be read"},
                      BadJobFile{"Garbage", "\x01\x1b[2J\x7f\x90\rgarbage\x02\r\n\x03", "is not a file"},
                      BadJobFile{"FirstShotAFolder", "thumb\r\n/tmp\r\n", "is not a file"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velano

namespace velano {
namespace {

// Settings the helper cannot read are its configuration fault, said at once in the job
// file; a linked "config.ini" stays a link through the helper's counts.
TEST_F(PrintHelperProgram, HugeSettingsAnswerSevenAndPrintNothing)
{
    m_install.writeConfig();
    // 200 << 20 bytes is 200 MiB, well past the 4 MB ceiling, so the answer is 7 alone and nothing
    // prints.
    fs::resize_file(m_install.home().file("config.ini"), 200u << 20);
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(1));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param(), "7\r\n");
    EXPECT_EQ(m_install.sheetCount(), 0u);
    EXPECT_NE(m_install.log().find("larger than the 4 MB a settings file may be"), std::string::npos);
}

TEST_F(PrintHelperProgram, LinkedSettingsStayALinkThroughTheCounts)
{
    m_install.writeConfig();
    const fs::path config = m_install.home().file("config.ini");
    // The settings move to the root and a symlink takes their place; the helper's counter writes
    // must go through the link and not replace it, as the count read through the link shows.
    fs::rename(config, m_install.home().root() / "shared.ini");
    fs::create_symlink(m_install.home().root() / "shared.ini", config);
    imaging::writePrintJob(imaging::paramFilePath(), m_install.job(1));
    ASSERT_EQ(m_install.runHelper().status, 0);
    EXPECT_EQ(m_install.param(), "0\r\nstate=0\r\nsheets=1\r\n");
    EXPECT_TRUE(fs::is_symlink(config));
    EXPECT_EQ(m_install.config("paperlicznik", "countglb"), "1");
}

} // namespace
} // namespace velano
