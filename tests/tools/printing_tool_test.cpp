// velano-tool printers / print on a temporary installation, with the virtual printer and
// with a private CUPS daemon.
#include "platform/cups_peers.h"
#include "platform/pdf_probe.h"
#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace velano {
namespace {
namespace fs = std::filesystem;
using testing::runTool;

// A small blue JPEG made by hand: the tool reads it like any photo.
std::string writePicture(const testing::TempHome &home)
{
    // PPM header: binary RGB, 30 x 20 pixels, maxval 255, then 30 * 20 * 3 sample bytes, all 0x40.
    const std::string path = home.file("picture.ppm").string();
    std::ofstream out(path, std::ios::binary);
    out << "P6 30 20 255\n" << std::string(30 * 20 * 3, '\x40');
    // Closed before cjpeg runs, so the whole file is on disk.
    out.close();
    const std::string jpeg = home.file("picture.jpg").string();
    // cjpeg turns the PPM into the JPEG; a failed conversion fails the test, but the path is still
    // returned.
    const testing::RunResult result = testing::run({"cjpeg", "-outfile", jpeg, path});
    EXPECT_EQ(result.status, 0) << result.err;
    return jpeg;
}

class VirtualPrinterTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sheets = m_home.root() / "sheets";
        // The tool prints into this folder, one file per sheet.
        setenv("VELANO_VIRTUAL_PRINTER", m_sheets.c_str(), 1);
        setenv("CUPS_SERVER", "localhost:1", 1); // no print system answers there
    }
    void TearDown() override
    {
        // setenv changes the whole process, so both variables are removed to keep them out of the
        // CUPS tests that run later in the same binary.
        unsetenv("VELANO_VIRTUAL_PRINTER");
        unsetenv("CUPS_SERVER");
    }
    std::vector<fs::path> sheets() const
    {
        std::vector<fs::path> files;
        // The folder appears only once something is printed; a missing folder counts as no sheets.
        if (fs::exists(m_sheets))
            for (const auto &entry : fs::directory_iterator(m_sheets))
                files.push_back(entry.path());
        return files;
    }
    testing::TempHome m_home;
    fs::path m_sheets;
};

TEST_F(VirtualPrinterTool, ListsTheVirtualPrinterAsDefault)
{
    const testing::RunResult result = runTool({"printers"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Fields: name, "*" for the default printer, status code and state word.
    EXPECT_EQ(result.out, "Velano Virtual Printer\t*\t0x00000000\tready\n");
}

TEST_F(VirtualPrinterTool, PrintsCopiesOnTheNamedPaper)
{
    const testing::RunResult result = runTool({"print", writePicture(m_home), "--paper", "5x7", "--copies", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "0x00000000\tready\n");
    const std::vector<fs::path> files = sheets();
    // Two copies give two sheet files.
    ASSERT_EQ(files.size(), 2u);
    std::ifstream in(files.front(), std::ios::binary);
    const testing::PdfProbe probe = testing::probePdf({std::istreambuf_iterator<char>(in), {}});
    // 504 x 360 points are 7 x 5 inches at 72 points per inch: the 5x7 paper lying landscape.
    EXPECT_NEAR(probe.mediaWidth, 504, 0.01);
    EXPECT_NEAR(probe.mediaHeight, 360, 0.01);
    // The printed image keeps the picture's 30-pixel width.
    EXPECT_EQ(probe.imageWidth, 30);
}

TEST_F(VirtualPrinterTool, UnknownPrinterFailsAndShowsOffline)
{
    const testing::RunResult result = runTool({"print", writePicture(m_home), "--printer", "Nowhere"});
    // A printer that is not found exits 1, prints the offline status line, names the printer on
    // stderr and prints no sheet.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "0x00000080\t PRINTER_STATUS_OFFLINE\n");
    EXPECT_NE(result.err.find("Nowhere"), std::string::npos);
    EXPECT_TRUE(sheets().empty());
}

TEST_F(VirtualPrinterTool, BadArgumentsAreUsageErrors)
{
    // Zero copies and a missing path argument are usage errors (2); a file that does not exist
    // only has to fail.
    EXPECT_EQ(runTool({"print", writePicture(m_home), "--copies", "0"}).status, 2);
    EXPECT_EQ(runTool({"print"}).status, 2);
    EXPECT_NE(runTool({"print", m_home.file("missing.jpg").string()}).status, 0);
    EXPECT_TRUE(sheets().empty());
}

TEST(CupsPrinterTool, ListsAndPrintsThroughAQueue)
{
    // Every peer belongs to the test alone: a home folder, a D-Bus bus, a test photo printer and a
    // cupsd whose one queue "photo" points at it and is listed as the default.
    testing::TempHome home;
    testing::PeerFolder folder;
    testing::PrivateDbus dbus;
    fs::create_directories(folder.path() / "printer");
    testing::TestPhotoPrinter printer(dbus, folder.path() / "printer");
    testing::PrivateCupsd cupsd(folder.path() / "cups");
    cupsd.addQueue("photo", printer.uri(), true);

    const testing::RunResult list = runTool({"printers"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "photo\t*\t0x00000000\tready\n");

    const testing::RunResult print = runTool({"print", writePicture(home), "--copies", "2", "--paper", "4x6"});
    ASSERT_EQ(print.status, 0) << print.err;
    // The job reaches the test printer through cupsd after the tool returns, so the test waits for
    // one job before reading it.
    ASSERT_TRUE(printer.waitForJobs(1));
    const testing::ReceivedJob job = printer.jobs().front();
    EXPECT_EQ(job.attributes.at("IPP_COPIES"), "2");
    // IPP media-col dimensions are in hundredths of a millimetre: 10160 x 15240 is 101.6 x 152.4
    // mm, the 4x6 inch paper.
    EXPECT_NE(job.attributes.at("IPP_MEDIA_COL").find("x-dimension=10160 y-dimension=15240"), std::string::npos);
}

// A printer that reports its ribbon and the prints left in its tray: `printers` shows
// them, the doctor warns about the low ribbon, and the paper counter is set from the
// printer only when that is asked for.
TEST(CupsPrinterTool, SuppliesAndPrintsLeftAreShownAndSetThePaperCounterOnlyWhenAsked)
{
    testing::TempHome home;
    // The paper counter starts at 700 and the supply warning threshold is 10.
    home.write("config.ini", "[options]\r\nlicznik=700\r\nprinter_supply_warn=10\r\n");
    testing::PeerFolder folder;
    testing::PrivateDbus dbus;
    fs::create_directories(folder.path() / "printer");
    // The printer reports one ink ribbon at level 8 and a tray holding 412 of 700 prints.
    testing::TestPhotoPrinter printer(
        dbus, folder.path() / "printer", "Photo",
        "ATTR name marker-names \"Ribbon\"\n"
        "ATTR keyword marker-types ink-ribbon\n"
        "ATTR integer marker-levels 8\n"
        "ATTR octetString printer-input-tray "
        "\"type=sheetFeedAutoNonRemovableTray;maxcapacity=700;level=412;status=0;name=main;\"");
    testing::PrivateCupsd cupsd(folder.path() / "cups");
    cupsd.addQueue("photo", printer.uri(), true);

    const testing::RunResult list = runTool({"printers"});
    ASSERT_EQ(list.status, 0) << list.err;
    // The supplies are shown as a fifth field.
    EXPECT_EQ(list.out, "photo\t*\t0x00000000\tready\tRibbon 8%, paper 412 left\n");

    const testing::RunResult doctor = runTool({"doctor"});
    // Level 8 is below the threshold of 10, so the doctor warns.
    EXPECT_NE(doctor.out.find("WARN  supplies: Ribbon 8% left"), std::string::npos) << doctor.out;

    // Asked without an answer: nothing changes.
    const testing::RunResult asked = runTool({"printers", "--set-paper-from", "photo"});
    // Without --yes the command only reports the difference, exits 1 and leaves the counter at
    // 700.
    EXPECT_EQ(asked.status, 1);
    EXPECT_NE(asked.out.find("photo reports 412 prints left; the paper counter says 700"), std::string::npos)
        << asked.out;
    EXPECT_EQ(runTool({"counters", "paper-left"}).out, "700\n");

    // With --yes the counter takes the printer's 412.
    const testing::RunResult set = runTool({"printers", "--set-paper-from", "photo", "--yes"});
    EXPECT_EQ(set.status, 0) << set.out << set.err;
    EXPECT_EQ(runTool({"counters", "paper-left"}).out, "412\n");
}

} // namespace
} // namespace velano
