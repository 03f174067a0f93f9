/*
 * Unit tests for the printer layer that need no print system. They cover how IPP printer states
 * and reasons map to spooler status bits, paper lookup by name and by size, and placing an image
 * on a page. They also cover building the sheet PDF and the virtual printer, which writes each
 * sheet as a PDF file into a folder. Sheets are checked with probePdf, and where a real reader
 * matters, with poppler's pdfinfo and pdfimages run as child processes. How PPD page sizes name a
 * driver's papers is covered at the end.
 */
#include "pdf_sheet.h"
#include "printers.h"
#include "printers_paper.h"

#include "platform/pdf_probe.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace velano {
namespace {
namespace fs = std::filesystem;
namespace ps = printer_status;
using testing::probePdf;

// One case: the IPP printer state, its reasons and whether it accepts jobs, with the status bits
// expected back.
struct IppCase {
    const char *name;
    IppPrinterState state;
    std::vector<std::string> reasons;
    bool accepting;
    std::uint32_t expected;
};

class StatusFromIpp : public ::testing::TestWithParam<IppCase> {};

TEST_P(StatusFromIpp, MapsToSpoolerBits)
{
    const IppCase &c = GetParam();
    EXPECT_EQ(statusFromIpp(c.state, c.reasons, c.accepting), c.expected);
}

// Stopped adds Offline, and so does not accepting jobs. Unknown warnings and CUPS progress reasons
// add nothing, while an unknown error adds Error. Several reasons combine their bits.
INSTANTIATE_TEST_SUITE_P(
    Reasons, StatusFromIpp,
    ::testing::Values(
        IppCase{"idle", IppPrinterState::Idle, {"none"}, true, 0},
        IppCase{"processing", IppPrinterState::Processing, {"none"}, true, ps::Printing},
        IppCase{"stoppedQueue", IppPrinterState::Stopped, {"none"}, true, ps::Offline},
        IppCase{"pausedQueue", IppPrinterState::Stopped, {"paused"}, true, ps::Paused | ps::Offline},
        IppCase{"notAccepting", IppPrinterState::Idle, {"none"}, false, ps::Offline},
        IppCase{"mediaJamError", IppPrinterState::Stopped, {"media-jam-error"}, true, ps::PaperJam | ps::Offline},
        IppCase{
            "mediaEmptyReport", IppPrinterState::Idle, {"media-empty-report"}, true, ps::PaperOut | ps::PaperProblem},
        IppCase{"mediaNeededWarning",
                IppPrinterState::Idle,
                {"media-needed-warning"},
                true,
                ps::PaperOut | ps::PaperProblem},
        IppCase{"tonerLow", IppPrinterState::Idle, {"toner-low-report"}, true, ps::TonerLow},
        IppCase{"markerSupplyLow", IppPrinterState::Idle, {"marker-supply-low-warning"}, true, ps::TonerLow},
        IppCase{"tonerEmpty", IppPrinterState::Idle, {"toner-empty-error"}, true, ps::NoToner},
        IppCase{"markerSupplyEmpty", IppPrinterState::Idle, {"marker-supply-empty"}, true, ps::NoToner},
        IppCase{"coverOpen", IppPrinterState::Idle, {"cover-open-report"}, true, ps::DoorOpen},
        IppCase{"doorOpen", IppPrinterState::Idle, {"door-open-error"}, true, ps::DoorOpen},
        IppCase{"offlineReport", IppPrinterState::Idle, {"offline-report"}, true, ps::Offline},
        IppCase{"unknownError", IppPrinterState::Stopped, {"other-error"}, true, ps::Error | ps::Offline},
        IppCase{"unknownWarningIgnored", IppPrinterState::Idle, {"media-low-warning"}, true, 0},
        IppCase{"cupsProgressIgnored", IppPrinterState::Processing, {"connecting-to-device"}, true, ps::Printing},
        IppCase{"missingFilter", IppPrinterState::Idle, {"cups-missing-filter-warning"}, true, ps::Error},
        IppCase{"several",
                IppPrinterState::Idle,
                {"toner-low-report", "cover-open-error", "media-jam"},
                true,
                ps::TonerLow | ps::DoorOpen | ps::PaperJam}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FindPaper, MatchesAnyNameWithoutRegardToCase)
{
    // Fields in order: PWG name, PPD name, localized name, then the two dimensions in hundredths
    // of a millimetre (10160 x 15240 is 4 x 6 in).
    const std::vector<PaperInfo> papers{{"na_index-4x6_4x6in", "4x6", "4 x 6\"", 10160, 15240},
                                        {"om_small-photo_100x150mm", "10X15", "10 x 15 cm", 10000, 15000}};
    // Any of the three names matches, with case ignored. An empty name matches nothing.
    ASSERT_NE(findPaper(papers, "10x15"), nullptr);
    EXPECT_EQ(findPaper(papers, "10x15")->pwgName, "om_small-photo_100x150mm");
    EXPECT_EQ(findPaper(papers, "NA_INDEX-4X6_4X6IN"), &papers[0]);
    EXPECT_EQ(findPaper(papers, "4 X 6\""), &papers[0]);
    EXPECT_EQ(findPaper(papers, "A4"), nullptr);
    EXPECT_EQ(findPaper(papers, ""), nullptr);
}

TEST(PlaceOnPage, FitsInsideMarginsCentredInTheirArea)
{
    // 6 x 4 in page, 1 in left and top margin, 0.5 in right and bottom: 4.5 x 2.5 in area.
    const PagePlacement wide = placeOnPage(432, 288, {1, 1, 0.5, 0.5}, 1800, 1200);
    // The area is 432 - 72 - 36 = 324 pt wide and 288 - 72 - 36 = 180 pt high. At full height the
    // 3:2 image is 270 wide, centred at x = 72 + 27 = 99. y lands on the 1 in margin, 72 pt.
    EXPECT_DOUBLE_EQ(wide.height, 180); // limited by the area's height
    EXPECT_DOUBLE_EQ(wide.width, 270);
    EXPECT_DOUBLE_EQ(wide.x, 72 + (324 - 270) / 2.0);
    EXPECT_DOUBLE_EQ(wide.y, 72);

    // A 1:4 image on the margin-free page is 288 high and 72 wide, centred at x = (432 - 72) / 2 =
    // 180.
    const PagePlacement tall = placeOnPage(432, 288, {0, 0, 0, 0}, 100, 400);
    EXPECT_DOUBLE_EQ(tall.height, 288);
    EXPECT_DOUBLE_EQ(tall.width, 72);
    EXPECT_DOUBLE_EQ(tall.x, 180);

    // A 152 x 102 mm sheet on 6 x 4 in paper with 1 mm margins: equal borders on opposite sides.
    const double mm = 1 / 25.4;
    // 1795 / 1204 is narrower in proportion than the 426.3 x 282.3 pt area, so the height limits
    // it. y therefore equals the 1 mm margin, about 2.83 pt, while x takes the wider borders,
    // which are equal.
    const PagePlacement sheet = placeOnPage(432, 288, {mm, mm, mm, mm}, 1795, 1204);
    EXPECT_NEAR(sheet.x, 432 - sheet.x - sheet.width, 1e-9);
    EXPECT_NEAR(sheet.y, 288 - sheet.y - sheet.height, 1e-9);
    EXPECT_NEAR(sheet.y, 72 * mm, 1e-9);
}

TEST(PlaceOnPaper, BorderlessCoversThePaperOnlyWhereThePaperAllowsIt)
{
    // 0.1 in margins are 7.2 pt, and the fifth field asks for borderless.
    const PrintMargins margins{0.1, 0.1, 0.1, 0.1, true};
    // The height follows the image: 432 x 1204 / 1795 is about 289.8 pt, so about 0.9 pt falls off
    // at the top and at the bottom.
    const PagePlacement cover = placeOnPaper(432, 288, margins, true, 1795, 1204);
    EXPECT_DOUBLE_EQ(cover.width, 432); // the wider side fills, the other overhangs evenly
    EXPECT_GT(cover.height, 288);
    EXPECT_DOUBLE_EQ(cover.x, 0);
    EXPECT_NEAR(cover.y, -(cover.height - 288) / 2, 1e-9);

    // When the paper does not allow borderless printing the margins hold: y is 7.2 and the width
    // fits within 432 - 2 x 7.2.
    const PagePlacement kept = placeOnPaper(432, 288, margins, false, 1795, 1204);
    EXPECT_NEAR(kept.y, 7.2, 1e-9);
    EXPECT_LT(kept.width, 432 - 14.4 + 1e-9);

    // Here the paper allows borderless printing but the margins do not ask for it, so the margins
    // hold again.
    PrintMargins notAsked = margins;
    notAsked.borderless = false;
    EXPECT_DOUBLE_EQ(placeOnPaper(432, 288, notAsked, true, 1795, 1204).y, 7.2);
}

TEST(PlaceOnPage, MarginsLargerThanThePageAreIgnored)
{
    // A 5 in left margin plus a 2 in right margin exceeds the 6 in page, so the test expects the
    // margins to be ignored. The 3:2 image then fills the 432 x 288 page exactly.
    const PagePlacement place = placeOnPage(432, 288, {5, 0, 2, 0}, 1800, 1200);
    EXPECT_DOUBLE_EQ(place.x, 0);
    EXPECT_DOUBLE_EQ(place.width, 432);
    EXPECT_DOUBLE_EQ(place.height, 288);
}

struct Picture {
    int width, height;
    std::vector<unsigned char> rgb;
    // Each byte is i * 7 wrapped to 8 bits, so the picture is not one flat colour.
    Picture(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3)
    {
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<unsigned char>(i * 7);
    }
    RgbRaster raster() const { return {width, height, width * 3, rgb.data()}; }
};

std::string readAll(const fs::path &path)
{
    // Reads the whole file as bytes.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SheetPdf, IsAValidOnePageDocumentWithTheJpegImage)
{
    const Picture picture(300, 200);
    // No margins, and an image of the page's own 3:2 shape, on a 6 x 4 in page.
    const std::string pdf = makeSheetPdf(picture.raster(), placeOnPage(432, 288, {}, 300, 200));
    const testing::PdfProbe probe = probePdf(pdf);
    EXPECT_DOUBLE_EQ(probe.mediaWidth, 432);
    EXPECT_DOUBLE_EQ(probe.mediaHeight, 288);
    EXPECT_EQ(probe.imageWidth, 300);
    EXPECT_EQ(probe.imageHeight, 200);
    EXPECT_TRUE(probe.jpegImage);

    // A real reader agrees: one page of 6 x 4 inches.
    const fs::path file = fs::temp_directory_path() / ("velano-sheet-" + std::to_string(getpid()) + ".pdf");
    std::ofstream(file, std::ios::binary) << pdf;
    const testing::RunResult info = testing::run({"pdfinfo", file.string()});
    fs::remove(file);
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           1"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("432 x 288 pts"), std::string::npos) << info.out;
    // pdfinfo must print no warnings about the file.
    EXPECT_EQ(info.err, "");
}

TEST(SheetPdf, EmptyImageIsAnError)
{
    // An empty raster cannot be encoded, and the call throws.
    EXPECT_THROW(encodeJpeg(RgbRaster{}, 95), PdfSheetError);
}

class VirtualPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string.
        std::string pattern = (fs::temp_directory_path() / "velano-virtual-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_root = pattern;
    }
    void TearDown() override
    {
        // Owner rights are added back first, because one test leaves a read-only folder that
        // remove_all could not empty.
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_root);
    }
    std::vector<fs::path> sheets(const fs::path &folder) const
    {
        // Lists the folder's files sorted by name, so their order does not depend on the directory
        // listing.
        std::vector<fs::path> files;
        for (const auto &entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    fs::path m_root;
};

TEST_F(VirtualPrinterTest, IsTheDefaultFourBySixPhotoPrinter)
{
    const std::unique_ptr<Printers> printers = makeVirtualPrinter((m_root / "out").string());
    // 1200 x 1800 is 4 x 6 in at 300 dpi. Any other printer name cannot be opened.
    EXPECT_EQ(printers->defaultPrinter(), kVirtualPrinterName);
    int width = 0, height = 0;
    ASSERT_EQ(printers->PrinterCaps(kVirtualPrinterName, width, height), kPrintOk);
    EXPECT_EQ(width, 1200);
    EXPECT_EQ(height, 1800);
    EXPECT_EQ(PrinterStatus(*printers, kVirtualPrinterName, true), 0u);
    EXPECT_EQ(printers->PrinterCaps("Other", width, height), kPrintCannotOpen);
}

TEST_F(VirtualPrinterTest, WritesOnePdfPerSheetOnTheChosenPaperSideways)
{
    const fs::path out = m_root / "out";
    const std::unique_ptr<Printers> printers = makeVirtualPrinter(out.string());
    const Picture picture(120, 80);
    // Three copies become three files, each 7 x 5 in = 504 x 360 pt.
    ASSERT_EQ(printers->PrintImage(picture.raster(), kVirtualPrinterName, "5X7", 3, {}), kPrintOk);
    const std::vector<fs::path> files = sheets(out);
    ASSERT_EQ(files.size(), 3u);
    for (const fs::path &file : files) {
        EXPECT_EQ(file.extension(), ".pdf");
        const testing::PdfProbe probe = probePdf(readAll(file));
        EXPECT_NEAR(probe.mediaWidth, 504, 0.01); // 7 in across: the tall default page is used sideways
        EXPECT_NEAR(probe.mediaHeight, 360, 0.01);
    }

    // No copy count: one sheet, on the default paper when the name is unknown.
    ASSERT_EQ(printers->PrintImage(picture.raster(), kVirtualPrinterName, "Unknown", 0, {}), kPrintOk);
    // The new file is the one absent from the first listing. Its page is 6 x 4 in = 432 x 288 pt.
    const std::vector<fs::path> after = sheets(out);
    ASSERT_EQ(after.size(), 4u);
    const fs::path newest = *std::find_if(after.begin(), after.end(), [&](const fs::path &p) {
        return std::find(files.begin(), files.end(), p) == files.end();
    });
    const testing::PdfProbe probe = probePdf(readAll(newest));
    EXPECT_NEAR(probe.mediaWidth, 432, 0.01);
    EXPECT_NEAR(probe.mediaHeight, 288, 0.01);
}

// What poppler lists for the one image of a sheet: width and height in pixels.
std::pair<int, int> listedImageSize(const fs::path &pdf)
{
    // The first two lines of pdfimages -list are a header and a rule, and the third describes the
    // first image. Its fields are page, number, type, width and height; missing output leaves
    // zeros.
    const testing::RunResult list = testing::run({"pdfimages", "-list", pdf.string()});
    std::istringstream lines(list.out);
    std::string line;
    std::getline(lines, line); // header
    std::getline(lines, line); // rule
    std::getline(lines, line);
    std::istringstream fields(line);
    int page = 0, number = 0, width = 0, height = 0;
    std::string type;
    fields >> page >> number >> type >> width >> height;
    return {width, height};
}

TEST_F(VirtualPrinterTest, FullSheetKeepsEveryPixelCentredBetweenEqualMargins)
{
    const fs::path out = m_root / "out";
    const std::unique_ptr<Printers> printers = makeVirtualPrinter(out.string());
    const Picture picture(1795, 1204);
    const double mm = 1 / 25.4;
    // An empty paper name and no copy count give one sheet on the default 4 x 6 paper, with 1 mm
    // margins.
    ASSERT_EQ(printers->PrintImage(picture.raster(), kVirtualPrinterName, "", 0, {mm, mm, mm, mm}), kPrintOk);
    const std::vector<fs::path> files = sheets(out);
    ASSERT_EQ(files.size(), 1u);
    // The image keeps its pixel size, so no pixel was scaled away.
    EXPECT_EQ(listedImageSize(files.front()), std::make_pair(1795, 1204));
    const testing::PdfProbe probe = probePdf(readAll(files.front()));
    EXPECT_NEAR(probe.drawnX, probe.mediaWidth - probe.drawnX - probe.drawnWidth, 0.01);
    EXPECT_NEAR(probe.drawnY, probe.mediaHeight - probe.drawnY - probe.drawnHeight, 0.01);
    // Borders are equal on each axis. The image is height-limited, so y is the 1 mm margin.
    EXPECT_NEAR(probe.drawnY, 72 * mm, 0.01);
}

TEST_F(VirtualPrinterTest, BorderlessCoversPhotoPaperButNotOfficePaper)
{
    const fs::path out = m_root / "out";
    const std::unique_ptr<Printers> printers = makeVirtualPrinter(out.string());
    const Picture picture(1795, 1204);
    // 0.04 in is 2.88 pt, and the fifth field asks for borderless.
    const PrintMargins borderless{0.04, 0.04, 0.04, 0.04, true};
    ASSERT_EQ(printers->PrintImage(picture.raster(), kVirtualPrinterName, "4x6", 0, borderless), kPrintOk);
    testing::PdfProbe probe = probePdf(readAll(sheets(out).front()));
    EXPECT_NEAR(probe.drawnX, 0, 0.01);
    EXPECT_NEAR(probe.drawnWidth, probe.mediaWidth, 0.01);
    EXPECT_GE(probe.drawnHeight, probe.mediaHeight);
    // Removing the folder means the next sheet is the only file listed, so the second print must
    // create the folder again.
    fs::remove_all(out);

    ASSERT_EQ(printers->PrintImage(picture.raster(), kVirtualPrinterName, "A4", 0, borderless), kPrintOk);
    probe = probePdf(readAll(sheets(out).front()));
    // A4 keeps its 2.88 pt margins, so the image starts inside them.
    EXPECT_GT(probe.drawnX, 2.8);
    EXPECT_GT(probe.drawnY, 2.8);
}

TEST_F(VirtualPrinterTest, SheetCarriesTheJpegItIsGiven)
{
    const fs::path out = m_root / "out";
    const std::unique_ptr<Printers> printers = makeVirtualPrinter(out.string());
    const Picture picture(120, 80);
    // The JPEG is encoded once and handed over through raster.jpeg, and the sheet must carry those
    // exact bytes.
    const std::string jpeg = encodeJpeg(picture.raster(), 95);
    RgbRaster raster = picture.raster();
    raster.jpeg = &jpeg;
    ASSERT_EQ(printers->PrintImage(raster, kVirtualPrinterName, "", 0, {}), kPrintOk);
    EXPECT_NE(readAll(sheets(out).front()).find(jpeg), std::string::npos);
}

TEST_F(VirtualPrinterTest, UnwritableFolderIsAPrinterThatCannotBeOpened)
{
    // Read-only rights do not stop root from writing, so this case cannot be tested as root.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const fs::path out = m_root / "out";
    fs::create_directories(out);
    // Read and enter rights only, so no file can be created in the folder.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    const std::unique_ptr<Printers> printers = makeVirtualPrinter(out.string());
    const Picture picture(10, 10);
    EXPECT_EQ(printers->PrintImage(picture.raster(), kVirtualPrinterName, "", 1, {}), kPrintCannotOpen);
    EXPECT_EQ(PrinterStatus(*printers, kVirtualPrinterName, true), ps::Offline);
    fs::permissions(out, fs::perms::owner_all);
}

TEST_F(VirtualPrinterTest, FolderInTheWayOfAFileIsAPrinterThatCannotBeOpened)
{
    const fs::path blocker = m_root / "file";
    // The output path is a plain file, so no folder can be made there.
    std::ofstream(blocker) << "x";
    const std::unique_ptr<Printers> printers = makeVirtualPrinter(blocker.string());
    const Picture picture(10, 10);
    EXPECT_EQ(printers->PrintImage(picture.raster(), kVirtualPrinterName, "", 1, {}), kPrintCannotOpen);
    EXPECT_EQ(PrinterStatus(*printers, kVirtualPrinterName, false), ps::Offline);
}

TEST_F(VirtualPrinterTest, FactoryPutsTheVirtualPrinterFirstAndMakesItTheDefault)
{
    // CUPS_SERVER is set only while makePrinters runs. The virtual printer must still come first
    // and be the default.
    setenv("CUPS_SERVER", "localhost:1", 1); // no print system answers there
    const std::unique_ptr<Printers> printers = makePrinters({(m_root / "out").string()});
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(printers->defaultPrinter(), kVirtualPrinterName);
    const std::vector<std::string> names = printers->printerNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), kVirtualPrinterName);
    // A name that belongs to no printer reads as Offline.
    EXPECT_EQ(PrinterStatus(*printers, "No such printer", true), ps::Offline);
    const Picture picture(10, 10);
    EXPECT_EQ(printers->PrintImage(picture.raster(), kVirtualPrinterName, "", 0, {}), kPrintOk);
}

// Paper names as operators and drivers write them, and the size each says.
struct PaperNameCase {
    const char *name;
    // nullopt for names that say no size.
    std::optional<PaperSize> size;
};
class PaperNames : public ::testing::TestWithParam<PaperNameCase> {};

TEST_P(PaperNames, SayTheirSize)
{
    const std::optional<PaperSize> size = paperSizeFromName(GetParam().name);
    ASSERT_EQ(size.has_value(), GetParam().size.has_value());
    if (size) {
        EXPECT_EQ(size->width, GetParam().size->width);
        EXPECT_EQ(size->length, GetParam().size->length);
    }
}

// Inch pairs keep their order, so 6X4 is 15240 x 10160. w288h432 is in points (288 / 72 = 4 in),
// and a custom name gives millimetres (104.99 mm becomes 10499). B7, iso_a4 and incomplete names
// give no size here.
INSTANTIATE_TEST_SUITE_P(
    Names, PaperNames,
    ::testing::Values(
        PaperNameCase{"4x6", PaperSize{10160, 15240}}, PaperNameCase{"6X4", PaperSize{15240, 10160}},
        PaperNameCase{"4 x 6 in", PaperSize{10160, 15240}},
        PaperNameCase{"10x15", PaperSize{10000, 15000}}, // photo labs' centimetres
        PaperNameCase{"10x15cm", PaperSize{10000, 15000}}, PaperNameCase{"102x152mm", PaperSize{10200, 15200}},
        PaperNameCase{"w288h432", PaperSize{10160, 15240}}, PaperNameCase{"w288h432-div2", PaperSize{10160, 15240}},
        PaperNameCase{"na_index-4x6_4x6in", PaperSize{10160, 15240}},
        PaperNameCase{"custom_104.99x162.56mm_104.99x162.56mm", PaperSize{10499, 16256}},
        PaperNameCase{"B7", std::nullopt}, PaperNameCase{"", std::nullopt}, PaperNameCase{"4x", std::nullopt},
        PaperNameCase{"w288", std::nullopt}, PaperNameCase{"iso_a4", std::nullopt}),
    [](const auto &info) {
        // Test names may hold only letters and digits, so other characters become underscores. The
        // index keeps names that map alike apart, and the empty name becomes "empty".
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name.empty() ? std::string("empty") : name + "_" + std::to_string(info.index);
    });

// A dye-sub driver's papers carry a bleed: 4 x 6" is 104.99 x 162.56 mm there, and
// 3.5 x 5" shares its length. The sheet's size finds the right one, either way round.
TEST(PaperBySize, TakesTheSmallestPaperThatHoldsTheSheetWithItsBleed)
{
    // Sizes are in hundredths of a millimetre. 9212 is too narrow for a 10160 sheet, 10499 x 16256
    // holds a 4 x 6 in sheet, and only 16256 x 18423 holds 5 x 7 in (12700 x 17780).
    std::vector<PaperInfo> papers{{"custom_92.12x162.56mm_92.12x162.56mm", "B7", "3.5x5", 9212, 16256},
                                  {"custom_104.99x162.56mm_104.99x162.56mm", "w288h432", "4x6", 10499, 16256},
                                  {"custom_162.56x184.23mm_162.56x184.23mm", "w360h504", "5x7", 16256, 18423}};
    EXPECT_EQ(findPaperBySize(papers, {10160, 15240})->ppdName, "w288h432");
    // The same sheet turned sideways finds the same paper.
    EXPECT_EQ(findPaperBySize(papers, {15240, 10160})->ppdName, "w288h432");
    EXPECT_EQ(findPaperBySize(papers, {12700, 17780})->ppdName, "w360h504");
    EXPECT_EQ(findPaperBySize(papers, {21000, 29700}), nullptr); // A4: none holds it
    // Every paper would physically hold this sheet, yet none is found, so a match needs more than
    // fitting.
    EXPECT_EQ(findPaperBySize(papers, {5000, 5000}), nullptr);   // far too small for any
}

TEST(PpdPageSizes, NamePapersListedBySizeOnly)
{
    const std::string ppd = "*DefaultPageSize: B7\n"
                            "*PageSize B7/3.5x5:\t\"<</PageSize[261.120 460.800]>>setpagedevice\"\n"
                            "*PageSize w288h432/4x6:\t\"<</PageSize[297.600 460.800]>>setpagedevice\"\n"
                            "*PageSize w288h432-div2/2x6*2:\t\"<</PageSize[297.600 460.800]>>setpagedevice\"\n"
                            "*PageSize Nodimension/None: \"\"\n"
                            "*PaperDimension B7/3.5x5:\t\"261.120 460.800\"\n"
                            "*PaperDimension w288h432/4x6:\t\"297.600 460.800\"\n"
                            "*PaperDimension w288h432-div2/2x6*2:\t\"297.600 460.800\"\n";
    // Nodimension has no PaperDimension line and is left out. 297.6 pt x 25.4 / 72 = 104.99 mm
    // gives a width of 10499, and 460.8 pt gives 162.56 mm, a length of 16256.
    const std::vector<PpdPageSize> sizes = ppdPageSizes(ppd);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[1].name, "w288h432");
    EXPECT_EQ(sizes[1].text, "4x6");
    EXPECT_EQ(sizes[1].size.width, 10499);
    EXPECT_EQ(sizes[1].size.length, 16256);

    std::vector<PaperInfo> papers{
        {"custom_104.99x162.56mm_104.99x162.56mm", "104.99x162.56mm", "105 x 163 mm", 10499, 16256},
        {"na_index-4x6_4x6in", "4x6", "", 10160, 15240}};
    // Each paper takes the PPD name and text of a PPD size with its dimensions. w288h432 and its
    // -div2 twin share one size, and the first one listed wins.
    nameFromPpd(papers, sizes);
    EXPECT_EQ(papers[0].ppdName, "w288h432"); // the first of the two of that size
    EXPECT_EQ(papers[0].localizedName, "4x6");
    EXPECT_EQ(papers[1].ppdName, "4x6"); // no PPD size of its dimensions: its names stay
}

} // namespace
} // namespace velano
