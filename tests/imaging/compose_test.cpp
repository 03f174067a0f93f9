/*
 * Tests of page composition and the helpers around it. ComposeTest builds a temporary
 * installation, writes a config.ini with an options section and one pattern, saves shots as BMP or
 * JPEG, and composes them with two threads into arc/out.jpg. The tests then read pixels of the
 * returned page at positions worked out from millimetres and the resolution, with results
 * truncated. Covered are page sizes, slot placement, cover scaling, turning, green-screen keying,
 * grey pages, overlays, captions, signatures, thumbnails, prefetching, the decode cache, archive
 * copies and fitting. Strokes with extreme coordinates are composed in a forked child under a time
 * limit.
 */
#include "compose.h"

#include "codecs.h"
#include "decode_cache.h"
#include "signature.h"

#include "support/temp_home.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace velano::imaging {
namespace {
namespace fs = std::filesystem;

using velano::testing::TempHome;

// A temporary installation with one pattern entry and shots made by the test.
class ComposeTest : public ::testing::Test {
protected:
    ComposeTest()
    {
        // The folders the tests write shots and pattern pictures into are made up front.
        for (const char *folder : {"FRAMES", "tmp", "lang_pol/patterns"})
            fs::create_directories(m_home.file(folder));
    }
    void pattern(const std::string &keys)
    {
        // Text set by options() is baked in here, so options() must be called before pattern();
        // later tests rewrite the pattern after changing options for this reason. Every line ends
        // in CRLF.
        m_home.write("config.ini", "[options]\r\n" + m_options + "[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\n" + keys);
    }
    void options(const std::string &lines) { m_options = lines; }
    std::string shot(const std::string &name, const Image &image)
    {
        const std::string path = m_home.file(name).string();
        fs::create_directories(fs::path(path).parent_path());
        // BMP shots are lossless, so their pixels arrive exactly; other names are saved as JPEG at
        // quality 98.
        if (name.ends_with(".bmp"))
            writeBmp(image, path);
        else
            writeJpeg(image, path, 98);
        return path;
    }
    static Image solid(int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        Image image = Image::rgb(w, h);
        image.fill(r, g, b);
        return image;
    }
    ComposeResult compose(std::vector<std::string> shots, bool preview = false, bool noprint = true)
    {
        ComposeRequest request =
            makeComposeRequest(thumb(), std::move(shots), preview, noprint, m_home.file("arc/out.jpg").string(), true);
        request.threads = 2;
        return Compose(request);
    }
    std::string thumb() const { return m_home.file("FRAMES/thumb/img1.jpg").string(); }

    TempHome m_home;
    std::string m_options;
};

// Each channel must be within the tolerance; a tolerance of 0 demands exact values.
bool near(const uint8_t *p, int r, int g, int b, int tolerance = 12)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

TEST_F(ComposeTest, PageSizesAtBothResolutions)
{
    pattern("W=152\r\nH=102\r\nW1=40\r\n");
    const std::string s = shot("tmp/shot1.jpg", solid(60, 40, 10, 20, 30));
    const ComposeResult print = compose({s});
    ASSERT_TRUE(print.composed);
    // W=152 and H=102 mm at 300 dpi are 1795.3 and 1204.7 pixels, truncated to 1795 x 1204. At the
    // preview's 72 dpi they are 430.9 and 289.1, giving 430 x 289.
    EXPECT_EQ(print.page.width(), 1795);
    EXPECT_EQ(print.page.height(), 1204);
    const ComposeResult preview = compose({s}, true, true);
    EXPECT_EQ(preview.page.width(), 430);
    EXPECT_EQ(preview.page.height(), 289);
    // Both the shared file and the caller's output hold the page.
    EXPECT_EQ(readJpegInfo(m_home.file("tmp/tmp.jpg").string()).width, 430);
    EXPECT_EQ(readJpegInfo(m_home.file("arc/out.jpg").string()).width, 430);
    // The shot is copied into the output's folder under its own name.
    EXPECT_TRUE(fs::exists(m_home.file("arc/shot1.jpg")));
    // The page colour is the operator's to set: composing never writes it.
    EXPECT_EQ(m_home.read("config.ini").find("BACKGROUND"), std::string::npos);
}

TEST_F(ComposeTest, MissingFirstShotComposesNothing)
{
    pattern("W1=40\r\n");
    m_home.write("patterns/tmp/finishphoto.jpg", "old");
    const ComposeResult result = compose({m_home.file("tmp/none.jpg").string()});
    EXPECT_FALSE(result.composed);
    EXPECT_FALSE(fs::exists(m_home.file("tmp/tmp.jpg")));
    EXPECT_FALSE(fs::exists(m_home.file("patterns/tmp/finishphoto.jpg"))); // deleted first
    std::string logs;
    // Every log file is read, since the test does not fix the log's name.
    for (const auto &file : fs::directory_iterator(m_home.file("logs")))
        logs += m_home.read("logs/" + file.path().filename().string());
    EXPECT_NE(logs.find("file not exists " + m_home.file("tmp/none.jpg").string()), std::string::npos);
}

TEST_F(ComposeTest, SlotStartsAtTheRoundedPixel)
{
    // X1 = 10,6 mm at 300 dpi is 125.196 pixels: the slot starts at pixel 125.
    pattern("X1=10,6\r\nY1=10\r\nW1=20\r\nH1=20\r\n");
    const ComposeResult result = compose({shot("tmp/a.bmp", solid(300, 300, 0, 0, 0))});
    // Pixel 124 is page white and 125 is the first black one, both exact because the shot is a
    // BMP.
    EXPECT_TRUE(near(result.page.pixel(124, 200), 255, 255, 255, 0));
    EXPECT_TRUE(near(result.page.pixel(125, 200), 0, 0, 0, 0));
}

TEST_F(ComposeTest, CoverScaleAndCentredCrop)
{
    // A 3000 x 2000 shot into a 600 x 900 slot: scaled to 1350 x 900, cropped from x = 375.
    // Its red left third ends at 1000 * 0.45 = 450 scaled pixels, so 75 pixels into the slot.
    Image landscape = solid(3000, 2000, 0, 0, 255);
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 1000; ++x) {
            uint8_t *p = landscape.pixel(x, y);
            p[0] = 255;
            p[2] = 0;
        }
    // 50,8 x 76,2 mm at 300 dpi are 600 x 900 pixels; the decimals are written with a comma.
    pattern("X1=0\r\nY1=0\r\nW1=50,8\r\nH1=76,2\r\n");
    const ComposeResult result = compose({shot("tmp/wide.jpg", landscape)});
    // Pixels 70 and 80 sit either side of the red-blue edge at 75, and the wide tolerance covers
    // JPEG and resampling blur. Pixel 601 lies past the slot's right edge, on white page.
    EXPECT_TRUE(near(result.page.pixel(70, 450), 255, 0, 0, 30));
    EXPECT_TRUE(near(result.page.pixel(80, 450), 0, 0, 255, 30));
    EXPECT_TRUE(near(result.page.pixel(599, 450), 0, 0, 255, 30));
    EXPECT_TRUE(near(result.page.pixel(601, 450), 255, 255, 255, 0));
}

// Top half red, bottom half blue.
Image twoHalves(int w, int h)
{
    Image image = Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = image.pixel(x, y);
            p[0] = y < h / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = y < h / 2 ? 0 : 255;
        }
    return image;
}

struct TurnCase {
    const char *name;
    // R1's value as written into config.ini.
    const char *r;
    bool turned; // a quarter turn clockwise: red on the right
};

void PrintTo(const TurnCase &c, std::ostream *os)
{
    *os << c.name;
}

class SlotTurnTest : public ComposeTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(SlotTurnTest, TurnsOnlyForPositiveR)
{
    // A square slot of 300 x 300 pixels at (300, 300).
    pattern(std::string("X1=25,4\r\nY1=25,4\r\nW1=25,4\r\nH1=25,4\r\nR1=") + GetParam().r + "\r\n");
    // 25,4 mm is 300 pixels, so the slot spans 300 to 600 on both axes. The sample points are 20
    // pixels in from its top corners.
    const ComposeResult result = compose({shot("tmp/halves.bmp", twoHalves(400, 400))});
    const uint8_t *topLeft = result.page.pixel(320, 320);
    const uint8_t *topRight = result.page.pixel(580, 320);
    // Turned clockwise, the photo's left column becomes the top row, with its bottom end, blue, on
    // the left. Unturned, the whole top row is red.
    if (GetParam().turned) {
        EXPECT_TRUE(near(topLeft, 0, 0, 255)) << int(topLeft[0]) << "," << int(topLeft[2]);
        EXPECT_TRUE(near(topRight, 255, 0, 0));
    } else {
        EXPECT_TRUE(near(topLeft, 255, 0, 0));
        EXPECT_TRUE(near(topRight, 255, 0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(R, SlotTurnTest,
                         ::testing::Values(TurnCase{"Zero", "0", false}, TurnCase{"MinusOne", "-1", false},
                                           TurnCase{"Ninety", "90", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SlotTurn, FromR)
{
    // Positive R maps to 360 minus R modulo 360: 30 gives 330, and 400 reduces to 40, giving 320.
    // Zero and negative values come back unchanged.
    EXPECT_EQ(slotTurn(30), 330);
    EXPECT_EQ(slotTurn(90), 270);
    EXPECT_EQ(slotTurn(400), 320);
    EXPECT_EQ(slotTurn(0), 0);
    EXPECT_EQ(slotTurn(-1), -1);
}

TEST_F(ComposeTest, TurnedSlotShowsThePageInItsCorners)
{
    // R1 = 30: the photo turns 30 degrees clockwise; the corners of its bounding box keep
    // the page colour, and the top edge falls to the right.
    options("");
    // COLOR=65535 shows as yellow, 255,255,0, in the checks below.
    m_home.write("config.ini", "[BACKGROUND]\r\nCOLOR=65535\r\n[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\n"
                               "X1=25,4\r\nY1=25,4\r\nW1=50,8\r\nH1=25,4\r\nR1=30\r\n");
    const ComposeResult result = compose({shot("tmp/black.bmp", solid(600, 300, 0, 0, 0))});
    // Slot 600 x 300 at (300, 300), centre (600, 450); the turned box is about 670 x 560.
    const Image &page = result.page;
    // The slot's centre must stay exactly black, as the shot is a BMP.
    EXPECT_TRUE(near(page.pixel(600, 450), 0, 0, 0, 0));
    EXPECT_TRUE(near(page.pixel(275, 180), 255, 255, 0, 0)); // top-left corner of the box: page
    EXPECT_TRUE(near(page.pixel(925, 720), 255, 255, 0, 0));
    // Clockwise: the photo's upper left part rose, its upper right part fell.
    EXPECT_TRUE(near(page.pixel(470, 254), 0, 0, 0, 0));
    EXPECT_TRUE(near(page.pixel(729, 254), 255, 255, 0, 0));
}

TEST_F(ComposeTest, GreenScreenTakesThePageColourWithoutBackground)
{
    // chngetowhite=1 keys out the green. With no background picture, the keyed pixels take the
    // page colour, COLOR 16711680, which shows as blue.
    m_home.write("config.ini", "[options]\r\nchngetowhite=1\r\n[BACKGROUND]\r\nCOLOR=16711680\r\n"
                               "[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nX1=0\r\nY1=0\r\nW1=25,4\r\nH1=25,4\r\n");
    Image photo = solid(300, 300, 0, 255, 0);
    // A grey square in the middle stands for the guest and must survive the keying unchanged.
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x) {
            uint8_t *p = photo.pixel(x, y);
            p[0] = p[1] = p[2] = 128;
        }
    const ComposeResult result = compose({shot("tmp/green.bmp", photo)});
    EXPECT_TRUE(near(result.page.pixel(20, 20), 0, 0, 255, 2));       // page colour: blue
    EXPECT_TRUE(near(result.page.pixel(150, 150), 128, 128, 128, 2)); // the guest
}

TEST_F(ComposeTest, GreenScreenShowsTheBackgroundPicture)
{
    // namet names a background picture in FRAMES. The slot is turned 20 degrees, and the keyed
    // green must still show that picture.
    m_home.write("config.ini", "[options]\r\nchngetowhite=1\r\n[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\n"
                               "namet=bg.jpg\r\nX1=0\r\nY1=0\r\nW1=25,4\r\nH1=25,4\r\nR1=20\r\n");
    writeJpeg(solid(200, 150, 250, 120, 0), m_home.file("FRAMES/bg.jpg").string());
    Image photo = solid(300, 300, 0, 255, 0);
    const ComposeResult result = compose({shot("tmp/green.bmp", photo)});
    EXPECT_TRUE(near(result.page.pixel(150, 150), 250, 120, 0, 6));
    // The background covers the page far outside the slot too, not just the keyed pixels.
    EXPECT_TRUE(near(result.page.pixel(1500, 1000), 250, 120, 0, 6));
}

// Black-and-white: the shots only ("wyb_color_tlo" 0), or the whole page; a keyed slot
// still lets the page through where the guest stood before green.
struct GreyCase {
    const char *name;
    bool greyscale;
    const char *everything; // "wyb_color_tlo"
    int guest[3];           // the guest (red) as the page shows it
    int around[3];          // the page colour (blue) around the guest
};
class ComposeGrey : public ComposeTest, public ::testing::WithParamInterface<GreyCase> {};

TEST_P(ComposeGrey, TurnsTheShotsOrTheWholePageGrey)
{
    const GreyCase &c = GetParam();
    m_home.write("config.ini", std::string("[options]\r\nchngetowhite=1\r\nwyb_color_tlo=") + c.everything +
                                   "\r\n[BACKGROUND]\r\nCOLOR=16711680\r\n"
                                   "[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nX1=0\r\nY1=0\r\nW1=25,4\r\nH1=25,4\r\n");
    Image photo = solid(300, 300, 0, 255, 0);
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x) {
            uint8_t *p = photo.pixel(x, y);
            p[0] = 220, p[1] = 30, p[2] = 30;
        }
    // The request is built by hand because greyscale is set on the request, not in config.ini.
    ComposeRequest request = makeComposeRequest(thumb(), {shot("tmp/green.bmp", photo)}, false, true,
                                                m_home.file("arc/out.jpg").string(), true);
    request.greyscale = c.greyscale;
    const ComposeResult result = Compose(request);
    ASSERT_TRUE(result.composed);
    EXPECT_TRUE(near(result.page.pixel(150, 150), c.guest[0], c.guest[1], c.guest[2], 3));
    EXPECT_TRUE(near(result.page.pixel(20, 20), c.around[0], c.around[1], c.around[2], 3));
    EXPECT_TRUE(near(result.page.pixel(1500, 1000), c.around[0], c.around[1], c.around[2], 3));
    // What the booth shows and sends is what it prints: the saved page is the same.
    const Image saved = readJpeg(m_home.file("arc/out.jpg").string());
    // The saved JPEG gets a wider tolerance for its compression loss.
    EXPECT_TRUE(near(saved.pixel(150, 150), c.guest[0], c.guest[1], c.guest[2], 8));
}
// The grey values match Rec. 601 weights: 0.299 * 220 + 0.587 * 30 + 0.114 * 30 is about 87 for
// the red guest, and 0.114 * 255 is about 29 for the blue page.
INSTANTIATE_TEST_SUITE_P(Choices, ComposeGrey,
                         ::testing::Values(GreyCase{"Colour", false, "1", {220, 30, 30}, {0, 0, 255}},
                                           GreyCase{"ShotsOnly", true, "0", {87, 87, 87}, {0, 0, 255}},
                                           GreyCase{"Everything", true, "1", {87, 87, 87}, {29, 29, 29}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ComposeTest, OverlayLogoAndMissingPicturesAreSkipped)
{
    // The background and logo files do not exist and W1 is 0, yet composing must still succeed.
    pattern("name=frame.png\r\nnamet=missing.jpg\r\nLLOGO=nologo.png\r\nW1=0\r\n");
    // On a page 1795 pixels wide, the frame's 10 red columns of 152 widen to about 118, so x = 40
    // is red and x = 400 is white.
    Image frame = Image::rgba(152, 102); // scaled up to the page
    frame.fill(0, 0, 0, 0);
    for (int y = 0; y < 102; ++y)
        for (int x = 0; x < 10; ++x) {
            uint8_t *p = frame.pixel(x, y);
            p[0] = 255;
            p[3] = 255;
        }
    writePng(frame, m_home.file("FRAMES/frame.png").string());
    const ComposeResult result = compose({shot("tmp/s.jpg", solid(30, 20, 0, 0, 0))});
    ASSERT_TRUE(result.composed);
    EXPECT_TRUE(near(result.page.pixel(40, 600), 255, 0, 0, 2));
    EXPECT_TRUE(near(result.page.pixel(400, 600), 255, 255, 255, 0));
}

TEST_F(ComposeTest, CorruptShotAbandonsTheComposition)
{
    pattern("W1=30\r\nW2=30\r\n");
    const std::string good = shot("tmp/good.jpg", solid(60, 40, 1, 2, 3));
    // The first 300 bytes of a good JPEG make a broken shot, which raises ImageError; a missing
    // second shot raises ComposeError instead.
    m_home.write("tmp/bad.jpg", m_home.read("tmp/good.jpg").substr(0, 300));
    EXPECT_THROW(compose({good, m_home.file("tmp/bad.jpg").string()}), ImageError);
    EXPECT_THROW(compose({good, m_home.file("tmp/gone.jpg").string()}), ComposeError);
}

TEST_F(ComposeTest, PreviewOfAPortraitPageTurnsWithRotateShow)
{
    // A portrait page of 51 x 152 mm is 144 x 430 pixels at 72 dpi and 602 wide at 300 dpi. With
    // Rotate_SHOW, the preview of a page to be printed is turned to 430 x 144.
    m_home.write("config.ini", "[options]\r\nRotate_SHOW=1\r\n[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nW=51\r\nH=152\r\n");
    const std::string s = shot("tmp/s.jpg", solid(30, 20, 0, 0, 0));
    const ComposeResult preview = compose({s}, true, false);
    EXPECT_EQ(preview.page.width(), 430);
    EXPECT_EQ(preview.page.height(), 144);
    const ComposeResult share = compose({s}, true, true); // noprint: never turned
    EXPECT_EQ(share.page.width(), 144);
    const ComposeResult print = compose({s}, false, false);
    EXPECT_EQ(print.page.width(), 602);
}

// Rows of the page holding dark ink, grouped into bands of consecutive rows.
int inkBands(const Image &page, int left, int right)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < page.height(); ++y) {
        bool ink = false;
        for (int x = left; x < right && !ink; ++x)
            ink = page.pixel(x, y)[0] < 128;
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

TEST_F(ComposeTest, CaptionLines)
{
    // "Ala#13#13ma kota": three lines, the middle one a blank; twelve lines draw ten.
    pattern("LTXT=Ala#13#13ma kota\r\nLX=5\r\nLY=5\r\nLS=4\r\nLF=Arial\r\n");
    const std::string s = shot("tmp/s.jpg", solid(30, 20, 0, 0, 0));
    // The blank middle line leaves a gap, so "Ala" and "ma kota" make two bands.
    const ComposeResult two = compose({s});
    EXPECT_EQ(inkBands(two.page, 0, 1795), 2);
    // The gap between the two inked lines is one empty line high.
    pattern("LTXT=1#132#133#134#135#136#137#138#139#1310#1311#1312\r\nLX=1\r\nLY=5\r\nLS=2\r\n");
    // Twelve numbered lines give ten bands, so only ten lines are drawn.
    const ComposeResult ten = compose({s});
    EXPECT_EQ(inkBands(ten.page, 0, 1795), 10);
}

TEST_F(ComposeTest, SignatureScaledByAreaOverPadWidth)
{
    // A 1600-pixel pad into an area 50 mm wide at 300 dpi (590 pixels): scale 590/1600.
    pattern("PPX=10\r\nPPLY=10\r\nPPW=50\r\nPPH=33\r\ncolorpen=65280\r\n");
    // The T record gives the 1600-pixel pad. The M and L pairs draw one line across at pad height
    // 800 and one line down at pad x 800, from 0 to 400.
    m_home.write("tmp/podpis.dat", "T;1600;1000\r\nM;0;800\r\nL;1600;800\r\nX;1;2\r\nM;800;0\r\nL;800;400\r\n");
    const ComposeResult result = compose({shot("tmp/s.jpg", solid(30, 20, 0, 0, 0))});
    const int left = 118, top = 118;                                   // Trunc(10 * 300 / 25.4)
    const int y = 295;                                                 // Trunc(800 * 590 / 1600)
    EXPECT_TRUE(near(result.page.pixel(left, top + y), 0, 250, 0, 0)); // pure green ink drawn as 0,250,0
    // 1600 scales to 590, so column 588 is still inked. Two rows below the line the page is white,
    // so the pen is thin at this scale.
    EXPECT_TRUE(near(result.page.pixel(left + 588, top + y), 0, 250, 0, 0));
    EXPECT_TRUE(near(result.page.pixel(left + 300, top + y + 2), 255, 255, 255, 0));
    EXPECT_TRUE(near(result.page.pixel(left + 295, top + 100), 0, 250, 0, 0));     // x = 800 * 590/1600 = 295
    EXPECT_TRUE(near(result.page.pixel(left + 295, top + 148), 255, 255, 255, 0)); // ends at 147.5
}

TEST_F(ComposeTest, BlackPenDrawsInColourOneOnTheHelpersBlackLayer)
{
    // PPW=50 gives a 590-pixel area, and sizepenP 0,01 gives a pen 5 pixels wide, as checked
    // below.
    pattern("PPX=0\r\nPPLY=0\r\nPPW=50\r\nPPH=33\r\ncolorpen=0\r\nsizepenP=0,01\r\n");
    m_home.write("tmp/podpis.dat", "T;590;390\r\nM;10;10\r\nL;300;10\r\n");
    ComposeRequest request = makeComposeRequest(thumb(), {shot("tmp/s.jpg", solid(30, 20, 0, 0, 0))}, false, true,
                                                m_home.file("out.jpg").string(), false);
    // A black signature layer: black ink is drawn as 1,0,0, which keeps it apart from the layer's
    // black, and that black shows as transparent.
    request.signatureBackground = Rgb{0, 0, 0};
    request.decimals = DecimalRule::SystemSeparatorOnly;
    const ComposeResult result = Compose(request);
    EXPECT_TRUE(near(result.page.pixel(100, 10), 1, 0, 0, 0));
    EXPECT_TRUE(near(result.page.pixel(100, 12), 1, 0, 0, 0));       // pen width Trunc(590 * 0.01) = 5
    EXPECT_TRUE(near(result.page.pixel(100, 30), 255, 255, 255, 0)); // the black layer stays transparent
}

TEST(Signature, MalformedFilesAreErrors)
{
    // A stroke before any T record, a T with a zero side and a non-number are all errors. An empty
    // file gives no strokes, and the unknown Q record is dropped, with LF line ends accepted.
    EXPECT_THROW(parseStrokes("M;1;2\r\n"), ComposeError);
    EXPECT_THROW(parseStrokes("T;0;10\r\n"), ComposeError);
    EXPECT_THROW(parseStrokes("T;10;10\r\nL;x;2\r\n"), ComposeError);
    EXPECT_TRUE(parseStrokes("").empty());
    EXPECT_EQ(parseStrokes("T;10;10\nQ;1;1\nM;1;2\n").size(), 2u);
}

struct HostileStrokes {
    const char *name;
    const char *records; // after "T;590;390" (scale 1 on a 590-pixel area at the page's corner)
    int inkX, inkY;      // a pixel the cut line still covers
    int blankX, blankY;  // one it does not
};

class HostileSignature : public ComposeTest, public ::testing::WithParamInterface<HostileStrokes> {};

// End points far outside the area (up to the int limits) draw the visible part of the
// line at once: a child process composes, and one that is not done in a minute hangs.
TEST_P(HostileSignature, DrawsTheVisiblePartAndFinishes)
{
    const HostileStrokes &c = GetParam();
    pattern("PPX=0\r\nPPLY=0\r\nPPW=50\r\nPPH=33\r\ncolorpen=65280\r\n");
    m_home.write("tmp/podpis.dat", std::string("T;590;390\r\n") + c.records);
    const std::string page = m_home.file("page.bmp").string();
    const std::string first = shot("tmp/s.jpg", solid(30, 20, 0, 0, 0));
    // Composing runs in a child, so a stroke walk that never ends can be stopped instead of
    // hanging the run.
    const pid_t child = fork();
    if (child == 0) {
        writeBmp(compose({first}).page, page);
        // _exit keeps the child from running the fixture's destructor, which would delete the
        // temporary home the parent still reads.
        _exit(0);
    }
    int status = -1;
    // Polls every 100 ms, 600 times: one minute in all.
    for (int i = 0; i < 600 && waitpid(child, &status, WNOHANG) == 0; ++i)
        usleep(100000);
    // If the child is still running after a minute, it is killed and reaped before the test fails,
    // so no process is left behind.
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "composing " << c.name << " did not finish";
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The page crosses from the child as a BMP, so its pixels compare exactly.
    const Image result = readBmp(page);
    EXPECT_TRUE(near(result.pixel(c.inkX, c.inkY), 0, 250, 0, 0)) << c.name;
    EXPECT_TRUE(near(result.pixel(c.blankX, c.blankY), 255, 255, 255, 0)) << c.name;
}

// Each case names an inked and a blank pixel. Lines run from inside the area to 2^30 or 10^9,
// across the whole int range, or diagonally through the area. In the last case, far-off lines draw
// nothing and only the ordinary stroke at row 200 shows.
INSTANTIATE_TEST_SUITE_P(
    Records, HostileSignature,
    ::testing::Values(HostileStrokes{"far right", "M;0;5\r\nL;1073741824;5\r\n", 400, 5, 400, 6},
                      HostileStrokes{"far right, slow walk", "M;0;5\r\nL;1000000000;5\r\n", 589, 5, 10, 6},
                      HostileStrokes{"int limits", "M;-2147483648;7\r\nL;2147483647;7\r\n", 300, 7, 300, 8},
                      HostileStrokes{"far diagonal", "M;-1000000000;-1000000000\r\nL;1000000000;1000000000\r\n", 100,
                                     100, 100, 101},
                      HostileStrokes{"far away only",
                                     "M;-2147483648;-2147483648\r\nL;-2147483648;2147483647\r\n"
                                     "L;2147483647;2147483647\r\nM;10;200\r\nL;580;200\r\n",
                                     500, 200, 5, 5}),
    [](const auto &info) {
        std::string name = info.param.name;
        // gtest test names allow only letters, digits and underscores, so spaces and commas become
        // underscores.
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

TEST_F(ComposeTest, ThumbnailIs300PixelsWide)
{
    pattern("name=frame.png\r\nW=152\r\nH=102\r\nW1=40\r\nH1=30\r\nR1=15\r\n");
    Image frame = Image::rgba(100, 50);
    frame.fill(255, 0, 0, 100);
    writePng(frame, m_home.file("FRAMES/frame.png").string());
    Image model = Image::rgb(400, 267);
    model.fill(10, 200, 10);
    writePng(model, m_home.file("lang_pol/patterns/zdjecie-wzorcowe.png").string());
    // Listing the active patterns makes the missing thumbnail.
    const std::vector<std::string> list = ListActivePatterns();
    ASSERT_EQ(list.size(), 1u);
    const JpegInfo info = readJpegInfo(list[0]);
    EXPECT_EQ(info.width, 300);
    // The thumbnail of a 152 x 102 page is 300 wide and 300 * 102 / 152 = 201.3 high, truncated to
    // 201.
    EXPECT_EQ(info.height, 201);
}

} // namespace
} // namespace velano::imaging

namespace velano::imaging {
namespace {

TEST(ScreenResolution, AutoOrANumber)
{
    // "auto" is matched ignoring case and surrounding spaces; anything that is not a number gives
    // dpi 0.
    EXPECT_TRUE(parseScreenResolution("auto").automatic);
    EXPECT_TRUE(parseScreenResolution(" AUTO ").automatic);
    EXPECT_FALSE(parseScreenResolution("72").automatic);
    EXPECT_EQ(parseScreenResolution("72").dpi, 72);
    EXPECT_EQ(parseScreenResolution("abc").dpi, 0); // invalid: composition refuses it
}

// A 152 x 102 mm page on the booth's screens: it fills the photo box on one side and
// stays inside it, up to the one dot per inch that rounding up adds.
struct Screen {
    const char *name;
    int width, height;
};
class PhotoBox : public ::testing::TestWithParam<Screen> {};

TEST_P(PhotoBox, PageFillsTheBoxOnOneSide)
{
    const Size screen{GetParam().width, GetParam().height};
    const int dpi = photoBoxDpi(152, 102, screen);
    // The photo box is a fixed fraction of the screen, kPreviewPhotoBox.
    const double boxWidth = screen.width * kPreviewPhotoBox.width, boxHeight = screen.height * kPreviewPhotoBox.height;
    const int width = mmToPixelsTrunc(152, dpi), height = mmToPixelsTrunc(102, dpi);
    // At least one side must reach the box, less a pixel for truncation.
    EXPECT_TRUE(width >= boxWidth - 1 || height >= boxHeight - 1) << width << "x" << height;
    // One more dpi adds mm / 25.4 pixels to a side, about 6 for 152 mm, so each side may pass the
    // box by that much plus a pixel.
    EXPECT_LE(width, boxWidth + 152 / 25.4 + 1);
    EXPECT_LE(height, boxHeight + 102 / 25.4 + 1);
    EXPECT_GT(dpi, 72);
}

INSTANTIATE_TEST_SUITE_P(Screens, PhotoBox,
                         ::testing::Values(Screen{"FullHd", 1920, 1080}, Screen{"Hd", 1280, 720},
                                           Screen{"Portrait", 1080, 1920}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ComposeTest, PreviewShareAndPrintResolutions)
{
    pattern("W=152\r\nH=102\r\nW1=40\r\n");
    const std::string s = shot("tmp/shot1.jpg", solid(60, 40, 10, 20, 30));
    const auto dpi = [&](bool preview, bool noprint) {
        // An empty output path and a 1920 x 1080 screen are given; only the chosen dpi is read.
        return makeComposeRequest(thumb(), {s}, preview, noprint, "", false, Size{1920, 1080}).dpi;
    };
    // Defaults: the preview's 72, and shares as the preview.
    EXPECT_EQ(dpi(true, false), 72);
    EXPECT_EQ(dpi(true, true), 72);
    EXPECT_EQ(dpi(false, false), 300);

    options("dpi_show=auto\r\n");
    // The pattern is written again because only pattern() writes config.ini, and it bakes in the
    // new options.
    pattern("W=152\r\nH=102\r\nW1=40\r\n");
    EXPECT_EQ(dpi(true, false), photoBoxDpi(152, 102, {1920, 1080}));
    EXPECT_EQ(dpi(true, true), photoBoxDpi(152, 102, {1920, 1080}));

    options("dpi_show=auto\r\ndpi_share=300\r\n");
    pattern("W=152\r\nH=102\r\nW1=40\r\n");
    // dpi_share separates shares from the preview: at 300, the shared page is 1795 wide, like a
    // print.
    EXPECT_EQ(dpi(true, true), 300);
    const ComposeResult shared = compose({s}, true, true);
    EXPECT_EQ(shared.page.width(), 1795);
}

TEST_F(ComposeTest, PortraitPreviewShownTurnedFitsTheBoxTurned)
{
    options("dpi_show=auto\r\nRotate_SHOW=1\r\n");
    pattern("W=102\r\nH=152\r\nW1=40\r\n");
    const std::string s = shot("tmp/shot1.jpg", solid(60, 40, 10, 20, 30));
    const ComposeResult preview = compose({s}, true, false);
    ASSERT_TRUE(preview.composed);
    EXPECT_GT(preview.page.width(), preview.page.height()); // turned
    // Shown turned, the 102 x 152 page is sized as a 152 x 102 page would be on the reference
    // screen, so its width is 152 mm at that dpi.
    EXPECT_EQ(preview.page.width(), mmToPixelsTrunc(152, photoBoxDpi(152, 102, kReferenceScreen)));
}

TEST_F(ComposeTest, PrefetchedShotChangedInPlaceIsDecodedAfresh)
{
    pattern("W=152\r\nH=102\r\nX1=0\r\nY1=0\r\nW1=152\r\nH1=102\r\n");
    const std::string s = shot("tmp/shot1.jpg", solid(600, 400, 200, 20, 20));
    // The prefetch decodes the red shot before it is composed.
    prefetchComposition(makeComposeRequest(thumb(), {s}, true, false, "", false));
    ASSERT_TRUE(near(compose({s}, true).page.pixel(200, 140), 200, 20, 20));

    // An edit rewrites the shot (a gadget burned in): the next composition sees it.
    fs::last_write_time(s, fs::last_write_time(s) - std::chrono::seconds(5));
    // The modification time was moved back first, so this rewrite surely leaves a time different
    // from the one seen at prefetch, even with coarse timestamps.
    writeJpeg(solid(600, 400, 20, 20, 200), s, 98);
    EXPECT_TRUE(near(compose({s}, true).page.pixel(200, 140), 20, 20, 200));
}

TEST_F(ComposeTest, PrefetchOfAMissingOrBrokenShotLeavesTheErrorToTheComposition)
{
    pattern("W=152\r\nH=102\r\nW1=40\r\n");
    m_home.write("tmp/broken.jpg", "\xFF\xD8\xFF\xE0 not a picture");
    const std::string missing = m_home.file("tmp/none.jpg").string(), broken = m_home.file("tmp/broken.jpg").string();
    // Prefetching a missing shot and a broken shot throws nothing; the error comes only when
    // composing.
    EXPECT_NO_THROW(prefetchComposition(makeComposeRequest(thumb(), {missing, broken}, true, false, "", false)));
    EXPECT_THROW(compose({broken}), ImageError);
    // A second composition throws again, so the failed decode was not cached as a result.
    EXPECT_THROW(compose({broken}), ImageError); // a failure is not kept
}

TEST_F(ComposeTest, ArchiveHoldsTheShotsOwnBytesOrTheCompositionFails)
{
    pattern("W=152\r\nH=102\r\nW1=40\r\nX2=60\r\nW2=40\r\n");
    const std::string s1 = shot("tmp/shot1.jpg", solid(600, 400, 200, 20, 20));
    const std::string s2 = shot("tmp/shot2.jpg", solid(600, 400, 20, 200, 20));
    // Started as the shots arrive, finished by the composition: copies, not re-encodes.
    prefetchComposition(makeComposeRequest(thumb(), {s1, s2}, true, false, "", false));
    ASSERT_TRUE(compose({s1, s2}, true).composed);
    // The archived shots equal the originals byte for byte.
    EXPECT_EQ(m_home.read("arc/shot1.jpg"), m_home.read("tmp/shot1.jpg"));
    EXPECT_EQ(m_home.read("arc/shot2.jpg"), m_home.read("tmp/shot2.jpg"));

    // A copy that cannot be made is reported; the page itself was written first.
    const std::string s3 = shot("tmp/shot3.jpg", solid(600, 400, 20, 20, 200));
    // A non-empty folder at the archive name keeps the copy from being made.
    fs::create_directories(m_home.file("arc/shot3.jpg/blocked"));
    // tmp.jpg is removed so that its presence afterwards proves this composition wrote the page
    // before failing.
    fs::remove(m_home.file("tmp/tmp.jpg"));
    EXPECT_THROW(compose({s3}, true), ComposeError);
    EXPECT_TRUE(fs::exists(m_home.file("tmp/tmp.jpg")));
    EXPECT_TRUE(fs::is_directory(m_home.file("arc/shot3.jpg")));
}

TEST_F(ComposeTest, ArchiveNameAloneMakesNoFolderTheCopyMakesIt)
{
    const std::string s1 = shot("tmp/shot1.jpg", solid(60, 40, 200, 20, 20));
    // Asking for the archive path creates no arc folder; archiveShot makes the folder while
    // copying.
    EXPECT_EQ(fs::path(archivePathForShot(s1)), m_home.file("arc/shot1.jpg"));
    EXPECT_FALSE(fs::exists(m_home.file("arc")));
    archiveShot(s1);
    EXPECT_TRUE(fs::is_regular_file(m_home.file("arc/shot1.jpg")));
}

struct FittingCase {
    const char *name;
    const char *file;
    int width, height;       // the shot
    int boxWidth, boxHeight; // where it is shown
    int shownWidth, shownHeight;
};

class ShotFitting : public ComposeTest, public ::testing::WithParamInterface<FittingCase> {};

TEST_P(ShotFitting, FitsTheBoxKeepingItsProportionsNeverEnlarged)
{
    const FittingCase &c = GetParam();
    const std::string s = shot(c.file, solid(c.width, c.height, 90, 120, 150));
    const Image shown = shotFitting(s, c.boxWidth, c.boxHeight);
    EXPECT_EQ(shown.width(), c.shownWidth);
    EXPECT_EQ(shown.height(), c.shownHeight);
    EXPECT_TRUE(near(shown.pixel(shown.width() / 2, shown.height() / 2), 90, 120, 150));
}

// 1600 x 1200 in 400 x 400 scales by 0.25 to 400 x 300. 1600 x 900 in 1000 x 450 scales by 0.5 to
// 800 x 450. 900 x 1600 in 1000 x 400 scales by 0.25 to 225 x 400. A 300 x 200 shot in 1344 x 756
// stays as it is.
INSTANTIATE_TEST_SUITE_P(Shots, ShotFitting,
                         ::testing::Values(FittingCase{"LandscapeByWidth", "tmp/a.jpg", 1600, 1200, 400, 400, 400, 300},
                                           FittingCase{"LandscapeByHeight", "tmp/b.jpg", 1600, 900, 1000, 450, 800,
                                                       450},
                                           FittingCase{"PortraitByHeight", "tmp/c.jpg", 900, 1600, 1000, 400, 225, 400},
                                           FittingCase{"SmallerThanTheBox", "tmp/d.jpg", 300, 200, 1344, 756, 300, 200},
                                           FittingCase{"BitmapShot", "tmp/e.bmp", 800, 600, 400, 400, 400, 300}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ComposeTest, OneDecodeOfANewShotServesEverySmallerScale)
{
    const std::string s = shot("tmp/shot1.jpg", solid(1600, 1200, 90, 120, 150));
    DecodeCache cache;
    // A 4/8 decode of the 1600 x 1200 shot is 800 wide.
    cache.prefetchShot(s, 4); // the booth's look at the shot, asked for first
    const DecodeCache::Decoded half = cache.shot(s, 1);
    EXPECT_EQ(half->width(), 800);
    // Scales 1, 3 and 4 all return the same handle, the 4/8 decode, and no new decode is made.
    EXPECT_EQ(cache.shot(s, 3), half);
    EXPECT_EQ(cache.shot(s, 4), half);
    // A larger scale than any decoded is a decode of its own.
    EXPECT_EQ(cache.shot(s, 8)->width(), 1600);
    // The page composed from a larger decode than its slots need is the same page.
    pattern("W=152\r\nH=102\r\nX1=0\r\nY1=0\r\nW1=152\r\nH1=102\r\n");
    // The page, composed at preview size, comes from the cached larger decode and still shows the
    // shot's colour.
    EXPECT_TRUE(near(compose({s}, true).page.pixel(200, 140), 90, 120, 150));
}

} // namespace
} // namespace velano::imaging
