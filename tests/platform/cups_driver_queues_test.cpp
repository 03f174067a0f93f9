// The CUPS printer layer on driver queues as booths set them up: Debian's gutenprint
// PPDs for dye-sub photo printers, each queue's device a file, in a private cupsd that
// logs what the driver makes of each page.
#include "printers.h"

#include "platform/cups_peers.h"
#include "support/temp_home.h"

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace velano {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::PeerFolder;
using testing::PrivateCupsd;

struct Picture {
    int width, height;
    std::vector<unsigned char> rgb;
    Picture(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 180) {}
    RgbRaster raster() const { return {width, height, width * 3, rgb.data()}; }
};

// A 6 x 4" sheet at 300 dpi: red, with a blue square in its top-left corner.
Picture markedSheet()
{
    Picture sheet(1800, 1200);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            unsigned char *p = &sheet.rgb[(static_cast<size_t>(y) * sheet.width + x) * 3];
            const bool marker = x < 300 && y < 300;
            p[0] = marker ? 30 : 220;
            p[1] = 30;
            p[2] = marker ? 220 : 30;
        }
    return sheet;
}

// Two 51 x 152 mm strips laid out on one 6 x 4" sheet as the booth lays them out (the
// strips side by side, turned a quarter: one above the other on the landscape sheet),
// each with a blue marker at the start of its own strip.
Picture twoStripSheet()
{
    Picture sheet(1800, 1200);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            unsigned char *p = &sheet.rgb[(static_cast<size_t>(y) * sheet.width + x) * 3];
            const bool marker = x < 250 && y % 600 < 200;
            p[0] = marker ? 30 : 220;
            p[1] = 30;
            p[2] = marker ? 220 : 30;
        }
    return sheet;
}

// The first page of a CUPS raster file: its header, where the picture lies and where the
// blue marker's middle is (raster pixels).
struct RasterPage {
    cups_page_header2_t header{};
    int left = 0, top = 0, right = -1, bottom = -1;
    double markerX = 0, markerY = 0;
    long markerLeftHalf = 0, markerRightHalf = 0; // marker pixels either side of the page's middle
    bool read = false;
};
RasterPage readRaster(const fs::path &file)
{
    RasterPage page;
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return page;
    cups_raster_t *raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
    if (raster && cupsRasterReadHeader2(raster, &page.header) && page.header.cupsBitsPerPixel == 24) {
        std::vector<unsigned char> line(page.header.cupsBytesPerLine);
        page.left = static_cast<int>(page.header.cupsWidth);
        double markerPixels = 0;
        for (unsigned y = 0; y < page.header.cupsHeight; ++y) {
            if (cupsRasterReadPixels(raster, line.data(), page.header.cupsBytesPerLine) == 0)
                break;
            for (unsigned x = 0; x < page.header.cupsWidth; ++x) {
                const unsigned char *p = &line[x * 3];
                if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                    continue; // white: no picture here
                page.left = std::min(page.left, static_cast<int>(x));
                page.right = std::max(page.right, static_cast<int>(x));
                page.top = page.bottom < 0 ? static_cast<int>(y) : page.top;
                page.bottom = static_cast<int>(y);
                if (p[2] > 150 && p[0] < 100) {
                    page.markerX += x;
                    page.markerY += y;
                    ++(x < page.header.cupsWidth / 2 ? page.markerLeftHalf : page.markerRightHalf);
                    ++markerPixels;
                }
            }
        }
        if (markerPixels > 0) {
            page.markerX /= markerPixels;
            page.markerY /= markerPixels;
        }
        page.read = true;
    }
    if (raster)
        cupsRasterClose(raster);
    close(fd);
    return page;
}

std::string readFrom(const fs::path &path, std::uintmax_t offset)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uintmax_t sizeOf(const fs::path &path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// A booth printer's PPD and what its driver must see for a 6 x 4" sheet: its 4 x 6"
// paper "w288h432" (with the driver's bleed), portrait, at 300 dpi.
struct DriverCase {
    const char *name;
    const char *model;
    const char *pageSize; // the driver's page in whole points (the PPD's, rounded up)
};

class DriverQueues : public ::testing::TestWithParam<DriverCase> {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new PeerFolder;
        s_cupsd = new PrivateCupsd(s_folder->path() / "cups", true);
    }
    static void TearDownTestSuite()
    {
        delete s_cupsd;
        delete s_folder;
    }

    static PeerFolder *s_folder;
    static PrivateCupsd *s_cupsd;
};
PeerFolder *DriverQueues::s_folder;
PrivateCupsd *DriverQueues::s_cupsd;

TEST_P(DriverQueues, FourBySixSheetReachesTheDriverOnItsOwnPaper)
{
    const DriverCase &c = GetParam();
    testing::TempHome home;
    const fs::path device = s_cupsd->addDriverQueue(c.name, c.model);
    const std::unique_ptr<Printers> printers = makeCupsPrinters();

    // The queue is asked through the scheduler, not at its file device.
    int width = 0, height = 0;
    ASSERT_EQ(printers->PrinterCaps(c.name, width, height), kPrintOk);
    EXPECT_GT(width, 0);
    const std::vector<PaperInfo> papers = printers->papers(c.name);
    const PaperInfo *fourBySix = findPaper(papers, "w288h432");
    ASSERT_NE(fourBySix, nullptr) << "the PPD's own paper names";
    EXPECT_EQ(fourBySix->localizedName, "4x6");
    EXPECT_EQ(printers->state(c.name).reachable, true);

    fs::remove(device);
    const std::uintmax_t logStart = sizeOf(s_cupsd->errorLog());
    const Picture sheet(1800, 1200);
    ASSERT_EQ(printers->PrintImage(sheet.raster(), c.name, "10x15", 1, {}), kPrintOk) << printers->lastError();
    EXPECT_EQ(printers->lastPaperChoice(),
              std::string("Paper 10x15 is not a paper of ") + c.name + ": taken by size, w288h432");

    ASSERT_TRUE(testing::waitUntil([&] { return sizeOf(device) > 0 && printers->state(c.name).queuedJobs == 0; }, 60s))
        << readFrom(s_cupsd->errorLog(), logStart);
    const std::string log = readFrom(s_cupsd->errorLog(), logStart);
    EXPECT_NE(log.find("Gutenprint:  CUPS option"), std::string::npos) << log;
    EXPECT_NE(log.find("PageSize = w288h432"), std::string::npos) << log.substr(0, 3000);
    EXPECT_NE(log.find(std::string("PageSize = [ ") + c.pageSize + " ]"), std::string::npos);
    EXPECT_NE(log.find("HWResolution = [ 300 300 ]"), std::string::npos);
    EXPECT_NE(log.find("(Borderless) (2) (Bool) [0]"), std::string::npos);
    EXPECT_EQ(log.find("Job stopped"), std::string::npos);
}

// What the driver reads, kept by a twin queue with the same PPD: the page of its 4 x 6"
// paper at its resolution, fed the long way, the picture turned to run along the paper
// and filling it (nothing shrunk), the marker in a corner of the picture.
TEST_P(DriverQueues, DriverReadsTheWholePictureAlongItsPaper)
{
    const DriverCase &c = GetParam();
    testing::TempHome home;
    const std::string twin = std::string(c.name) + "-raster";
    s_cupsd->addDriverQueue(c.name, c.model);
    const fs::path device = s_cupsd->addRasterQueue(twin, c.name);
    const std::unique_ptr<Printers> printers = makeCupsPrinters();
    fs::remove(device);
    const std::uintmax_t logStart = sizeOf(s_cupsd->errorLog());
    const Picture sheet = markedSheet();
    ASSERT_EQ(printers->PrintImage(sheet.raster(), twin, "w288h432", 1, {}), kPrintOk) << printers->lastError();
    EXPECT_EQ(printers->lastPaperChoice(), ""); // the PPD's own name
    ASSERT_TRUE(testing::waitUntil([&] { return sizeOf(device) > 0 && printers->state(twin).queuedJobs == 0; }, 60s))
        << readFrom(s_cupsd->errorLog(), logStart);

    const RasterPage page = readRaster(device);
    ASSERT_TRUE(page.read) << "not a 24-bit CUPS raster: " << page.header.cupsBitsPerPixel;
    std::istringstream size(c.pageSize);
    unsigned pageWidth = 0, pageLength = 0;
    size >> pageWidth >> pageLength;
    EXPECT_EQ(page.header.PageSize[0], pageWidth);
    EXPECT_EQ(page.header.PageSize[1], pageLength);
    EXPECT_EQ(page.header.HWResolution[0], 300u);
    EXPECT_EQ(page.header.HWResolution[1], 300u);
    EXPECT_LT(page.header.cupsWidth, page.header.cupsHeight); // the paper the long way
    const int pictureWidth = page.right - page.left + 1;
    const int pictureHeight = page.bottom - page.top + 1;
    EXPECT_GT(pictureHeight, pictureWidth); // the 6" side runs along the paper
    EXPECT_GE(pictureWidth, static_cast<int>(page.header.cupsWidth * 95 / 100)) << pictureWidth;
    EXPECT_GE(pictureHeight, 1800 * 97 / 100) << pictureHeight; // every pixel of the sheet's 6" kept
    // The marker sits in a corner: a sixth of the picture from two of its edges.
    const double fromLeft = (page.markerX - page.left) / pictureWidth;
    const double fromTop = (page.markerY - page.top) / pictureHeight;
    EXPECT_TRUE(fromLeft < 0.2 || fromLeft > 0.8) << fromLeft;
    EXPECT_TRUE(fromTop < 0.2 || fromTop > 0.8) << fromTop;
}

// The strip pattern: both strips reach the driver whole, side by side along the paper.
TEST_P(DriverQueues, TwoStripsReachTheDriverSideBySide)
{
    const DriverCase &c = GetParam();
    testing::TempHome home;
    const std::string twin = std::string(c.name) + "-raster";
    s_cupsd->addDriverQueue(c.name, c.model);
    const fs::path device = s_cupsd->addRasterQueue(twin, c.name);
    const std::unique_ptr<Printers> printers = makeCupsPrinters();
    fs::remove(device);
    const Picture sheet = twoStripSheet();
    ASSERT_EQ(printers->PrintImage(sheet.raster(), twin, "w288h432", 1, {}), kPrintOk) << printers->lastError();
    ASSERT_TRUE(testing::waitUntil([&] { return sizeOf(device) > 0 && printers->state(twin).queuedJobs == 0; }, 60s));

    const RasterPage page = readRaster(device);
    ASSERT_TRUE(page.read);
    EXPECT_EQ(page.header.HWResolution[0], 300u);
    EXPECT_EQ(page.header.HWResolution[1], 300u);
    EXPECT_LT(page.header.cupsWidth, page.header.cupsHeight);
    const int pictureWidth = page.right - page.left + 1;
    const int pictureHeight = page.bottom - page.top + 1;
    EXPECT_GE(pictureHeight, 1800 * 97 / 100) << pictureHeight; // each strip's 152 mm kept
    EXPECT_GE(pictureWidth, static_cast<int>(page.header.cupsWidth * 95 / 100)) << pictureWidth;
    // Each strip's marker, about 200 x 250 pixels, on its own half of the paper's width.
    EXPECT_GT(page.markerLeftHalf, 200 * 250 * 8 / 10) << page.markerLeftHalf;
    EXPECT_GT(page.markerRightHalf, 200 * 250 * 8 / 10) << page.markerRightHalf;
}

// Of gutenprint's dye-sub PPDs (DNP DS-RX1, DS40, Mitsubishi D70DW, CP-9550DW, Citizen
// CX-02, Sony UP-DR150/200, Kodak 6800/305, SELPHY CP1300) none offers a borderless
// switch; the Canon SELPHY CP910's does ("StpBorderless"). Asked for borderless, the
// picture covers its whole 4 x 6" page; without, the driver keeps its margins.
TEST(DriverQueueBorderless, SelphyPrintsBorderlessWhenAskedAndThePpdOffersIt)
{
    PeerFolder folder;
    PrivateCupsd cupsd(folder.path() / "cups", true);
    testing::TempHome home;
    const fs::path driverOutput = cupsd.addDriverQueue("selphy", "gutenprint.5.3://canon-cp910/expert");
    const fs::path device = cupsd.addRasterQueue("selphy-raster", "selphy");
    const std::unique_ptr<Printers> printers = makeCupsPrinters();
    const Picture sheet = markedSheet();
    for (const bool borderless : {false, true}) {
        PrintMargins margins;
        margins.borderless = borderless;
        // The driver itself is told: its log shows the switch.
        fs::remove(driverOutput);
        const std::uintmax_t logStart = sizeOf(cupsd.errorLog());
        ASSERT_EQ(printers->PrintImage(sheet.raster(), "selphy", "4x6", 1, margins), kPrintOk) << printers->lastError();
        ASSERT_TRUE(testing::waitUntil(
            [&] { return sizeOf(driverOutput) > 0 && printers->state("selphy").queuedJobs == 0; }, 60s));
        const std::string log = readFrom(cupsd.errorLog(), logStart);
        EXPECT_NE(log.find(std::string("(Borderless) (2) (Bool) [") + (borderless ? "1" : "0") + "]"),
                  std::string::npos)
            << borderless;

        // What it reads: the picture on the whole page when borderless.
        fs::remove(device);
        ASSERT_EQ(printers->PrintImage(sheet.raster(), "selphy-raster", "4x6", 1, margins), kPrintOk);
        ASSERT_TRUE(testing::waitUntil(
            [&] { return sizeOf(device) > 0 && printers->state("selphy-raster").queuedJobs == 0; }, 60s));
        const RasterPage page = readRaster(device);
        ASSERT_TRUE(page.read);
        const int width = page.right - page.left + 1;
        const int height = page.bottom - page.top + 1;
        if (borderless) {
            EXPECT_GE(width, static_cast<int>(page.header.cupsWidth) - 2);
            EXPECT_GE(height, static_cast<int>(page.header.cupsHeight) - 2);
        }
        EXPECT_GE(height, 1800 * 97 / 100) << borderless; // never shrunk
    }
}

INSTANTIATE_TEST_SUITE_P(Gutenprint, DriverQueues,
                         ::testing::Values(DriverCase{"dnp", "gutenprint.5.3://dnp-dsrx1/expert", "298 461"},
                                           DriverCase{"mitsubishi", "gutenprint.5.3://mitsubishi-d70dw/expert",
                                                      "295 447"},
                                           DriverCase{"citizen", "gutenprint.5.3://citizen-cx-02/expert", "298 461"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velano
