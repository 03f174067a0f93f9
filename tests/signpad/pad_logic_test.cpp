// The pad's rules that need no window: arguments, sizes, colours, records, bitmap.
#include "bmp24.h"
#include "pad_arguments.h"
#include "pad_layout.h"
#include "pen_style.h"
#include "signature_canvas.h"
#include "stroke_list.h"

#include "inifile.h"
#include "paths.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace velano;
using namespace velano::signpad;
using velano::testing::TempHome;

namespace {

std::string option(const std::string &key)
{
    return IniFile(resolvePath("config.ini")).find("options", key).value_or("<missing>");
}

} // namespace

// ---- arguments ----

struct EntryCase {
    const char *name;
    const char *param;
    int entry;
};

class EntryNumber : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryNumber, ComesFromAllDigitsOfTheFileName)
{
    EXPECT_EQ(entryNumberFromFileName(GetParam().param), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(Names, EntryNumber,
                         ::testing::Values(EntryCase{"Plain", "img12.jpg", 12}, EntryCase{"UpperCase", "IMG7.JPG", 7},
                                           EntryCase{"DigitsApart", "i1m2g3.jpg", 123},
                                           EntryCase{"FoldersIgnored", "C:\\Booth2\\FRAMES\\thumb\\img3.jpg", 3},
                                           EntryCase{"SlashFolders", "/opt/velano9/FRAMES/thumb/img4.jpg", 4},
                                           EntryCase{"NoDigits", "thumb.jpg", 0},
                                           EntryCase{"TooLarge", "img99999999999999999999.jpg", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PadArguments, BoothFormUsesFramesAndPolishTexts)
{
    const PadArguments args = parsePadArguments({"img12.jpg"});
    EXPECT_EQ(args.section(), "FRAMES12");
    EXPECT_EQ(args.languageFolder, "lang_pol");
    EXPECT_FALSE(args.showCloseButton());
    EXPECT_FALSE(args.centred());
}

TEST(PadArguments, PrefixShowsCloseButtonThreeCentreFifthIsLanguage)
{
    EXPECT_EQ(parsePadArguments({"img2.jpg", "IDENTYF"}).section(), "IDENTYF2");
    EXPECT_TRUE(parsePadArguments({"img2.jpg", "IDENTYF"}).showCloseButton());
    EXPECT_FALSE(parsePadArguments({"img2.jpg", "IDENTYF"}).centred());
    EXPECT_TRUE(parsePadArguments({"img2.jpg", "FRAMES", "x"}).centred());
    EXPECT_EQ(parsePadArguments({"img2.jpg", "FRAMES", "x", "y", "lang_eng"}).languageFolder, "lang_eng");
}

// ---- sizes ----

TEST(PadLayout, FullHdScreenStoresDefaultFractionsWithComma)
{
    TempHome home;
    // The widest area is 1764 x 1164, which does not fit, so 1554 x 1026; the width
    // fraction stores that 1554, and the window is then sized from the stored fractions.
    const PadLayout layout = computePadLayout({1920, 1080}, 50, 33, 1);

    EXPECT_EQ(option("screenWidth"), "1920");
    EXPECT_EQ(option("screenHeight"), "1080");
    EXPECT_EQ(option("SignWidthP"), "0,809375");           // 1554 / 1920
    EXPECT_EQ(option("SignTopP"), "0,297222222222222");    // ((1080 - 437) div 2) / 1080
    EXPECT_EQ(option("SignLeftP"), "0,2953125");           // ((1920 - 785) div 2) / 1920
    EXPECT_EQ(option("SignHeightP"), "0,875925925925926"); // 946 / 1080

    // Width fraction: 1554 - 120 = 1434 wide, 946 high; 320 + 946 does not fit, so the
    // height fraction gives 946 - 4 = 942 and the width follows the proportion.
    EXPECT_EQ(layout, (PadLayout{1427, 942, 567, 320}));
    EXPECT_EQ(layout.windowWidth(), 1547);
    EXPECT_EQ(layout.windowHeight(), 946);

    // The next start reads the stored fractions and lands on the same window.
    EXPECT_EQ(computePadLayout({1920, 1080}, 50, 33, 1), layout);
}

TEST(PadLayout, StoredFractionsAcceptEitherSeparator)
{
    TempHome home;
    home.write("config.ini", "[options]\r\nSignTopP=0.1\r\nSignLeftP=0,25\r\nSignWidthP=0.5\r\n");
    const PadLayout layout = computePadLayout({1920, 1080}, 100, 50, 1);
    // 960 - 120 = 840 wide, 420 high; 108 + 420 fits, so no height fraction is needed.
    EXPECT_EQ(layout, (PadLayout{840, 420, 480, 108}));
    EXPECT_EQ(option("SignHeightP"), "<missing>");
    EXPECT_EQ(option("SignTopP"), "0.1"); // stored values are left as they are
}

TEST(PadLayout, ThreeParametersCentreAndKeepRoomWithoutTouchingSettings)
{
    TempHome home;
    const PadLayout layout = computePadLayout({1920, 1080}, 50, 33, 3);
    // 1164 + 200 does not fit: 1026 - 200 = 826 high, Trunc(826 x 50 / 33) = 1251 wide.
    EXPECT_EQ(layout.drawWidth, 1251);
    EXPECT_EQ(layout.drawHeight, 826);
    EXPECT_EQ(layout.left, (1920 - 1371) / 2);
    EXPECT_EQ(layout.top, (1080 - 830) / 2);
    EXPECT_FALSE(std::filesystem::exists(home.file("config.ini")));
}

TEST(PadLayout, FractionsThatLeaveNoRoomStillGiveAnArea)
{
    TempHome home;
    home.write("config.ini", "[options]\r\nSignWidthP=0\r\nSignTopP=0\r\nSignLeftP=0\r\n");
    const PadLayout layout = computePadLayout({1920, 1080}, 100, 50, 1);
    EXPECT_GE(layout.drawWidth, 1);
    EXPECT_GE(layout.drawHeight, 1);
}

TEST(PadLayout, FractionFormatKeepsFifteenDigitsAndComma)
{
    EXPECT_EQ(formatFraction(0.5), "0,5");
    EXPECT_EQ(formatFraction(321.0 / 1080), "0,297222222222222");
    EXPECT_EQ(formatFraction(0), "0");
    EXPECT_EQ(formatFraction(1.25), "1,25");
}

// The fractions 0,1 / 0,1 / 0,5 / 0,5 put the window wholly on a 1920 x 1080 screen:
// it stands where they say, not moved into any band of the demo skin.
TEST(PadLayout, FractionsOnTheScreenAreKeptAsStored)
{
    TempHome home;
    home.write("config.ini", "[options]\r\nSignTopP=0,1\r\nSignLeftP=0,1\r\nSignWidthP=0,5\r\nSignHeightP=0,5\r\n");
    const PadLayout stored = computePadLayout({1920, 1080}, 50, 33, 1);
    EXPECT_EQ(stored, (PadLayout{840, 554, 192, 108}));
    bool clamped = true;
    EXPECT_EQ(clampToScreen(stored, {1920, 1080}, 50, 33, &clamped), stored);
    EXPECT_FALSE(clamped);
}

struct ScreenCase {
    const char *name;
    PadLayout wanted;
    PadLayout placed;
};

class OnTheScreen : public ::testing::TestWithParam<ScreenCase> {};

// A window wholly on the screen stays; one partly off it is moved on, keeping its size
// where it fits; one larger than the screen is shrunk at the area's proportion (2:1).
TEST_P(OnTheScreen, OnlyAWindowOffTheScreenIsMoved)
{
    bool clamped = false;
    EXPECT_EQ(clampToScreen(GetParam().wanted, {1920, 1080}, 100, 50, &clamped), GetParam().placed);
    EXPECT_EQ(clamped, !(GetParam().wanted == GetParam().placed));
}

INSTANTIATE_TEST_SUITE_P(Windows, OnTheScreen,
                         ::testing::Values(ScreenCase{"WhollyOnTheScreen", {800, 400, 500, 300}, {800, 400, 500, 300}},
                                           ScreenCase{"TouchingTheCorner", {1800, 1076, 0, 0}, {1800, 1076, 0, 0}},
                                           // the worked example's first start: 1547 x 946 at +567+320 runs off
                                           ScreenCase{
                                               "WorkedExampleRunsOff", {1427, 942, 567, 320}, {1427, 942, 373, 134}},
                                           ScreenCase{"LeftOfTheScreen", {800, 400, -200, 300}, {800, 400, 0, 300}},
                                           ScreenCase{"WiderThanTheScreen", {2000, 1000, 10, 10}, {1800, 900, 0, 10}},
                                           ScreenCase{"LargerBothWays", {2200, 1100, -50, -50}, {1800, 900, 0, 0}}),
                         [](const auto &info) { return std::string(info.param.name); });

struct AreaCase {
    const char *name;
    ScreenRect area;
    double ppw, pph;
    PadLayout placed;
};

class SigningAreaFit : public ::testing::TestWithParam<AreaCase> {};

// The window (drawing area + 120 x 4) as large as the page's area allows at the pattern's
// proportion, centred in it.
TEST_P(SigningAreaFit, WindowFitsCentredInTheArea)
{
    const AreaCase &c = GetParam();
    const PadLayout placed = fitIntoArea(c.area, c.ppw, c.pph);
    EXPECT_EQ(placed, c.placed);
    if (c.area.width > kButtonColumnWidth && c.area.height > kWindowExtraHeight) {
        EXPECT_LE(placed.windowWidth(), c.area.width);
        EXPECT_LE(placed.windowHeight(), c.area.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, SigningAreaFit,
                         ::testing::Values(
                             // The demo page's area on 1920 x 1080: limited by its height, 622 x 50 / 33 = 942.
                             AreaCase{"DemoAreaFullHd", {96, 238, 1728, 626}, 50, 33, {942, 622, 429, 238}},
                             // A tall, narrow area of another skin: limited by its width, 480 x 33 / 50 = 316.
                             AreaCase{"NarrowArea", {300, 1200, 600, 900}, 50, 33, {480, 316, 300, 1490}},
                             // No room at all still leaves a drawing area (the screen check moves it on).
                             AreaCase{"NoRoomLeft", {0, 0, 100, 3}, 100, 50, {2, 1, -11, -1}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PadArguments, SigningAreaIsNoNumberedParameter)
{
    const PadArguments args = parsePadArguments({"img12.jpg", "--area=96,238,1728,626"});
    EXPECT_EQ(args.count, 1);
    EXPECT_FALSE(args.showCloseButton());
    EXPECT_EQ(args.section(), "FRAMES12");
    EXPECT_EQ(args.area, (SigningArea{96, 238, 1728, 626}));
    EXPECT_EQ(args.unreadArea, "");
    EXPECT_EQ(areaArgument(*args.area), "--area=96,238,1728,626");

    for (const char *bad : {"--area=1,2,0,5", "--area=1,2,3", "--area=1,2,3,4,5", "--area=a,2,3,4", "--area="}) {
        const PadArguments unread = parsePadArguments({"img12.jpg", bad});
        EXPECT_EQ(unread.area, std::nullopt) << bad;
        EXPECT_EQ(unread.unreadArea, bad);
        EXPECT_EQ(unread.count, 1) << bad;
    }
    EXPECT_EQ(parsePadArguments({"img12.jpg", "--area=-5,-8,300,200"}).area, (SigningArea{-5, -8, 300, 200}));
}

// ---- colours and pattern keys ----

struct ColourCase {
    const char *name;
    unsigned colour;
    Rgb ink;
};

class PenColour : public ::testing::TestWithParam<ColourCase> {};

// The pad draws in the ink the print uses (the composition's rules for a pattern's pen).
TEST_P(PenColour, FollowsThePrintsInkRules)
{
    EXPECT_EQ(padPenColour(GetParam().colour), GetParam().ink);
}

INSTANTIATE_TEST_SUITE_P(Colours, PenColour,
                         ::testing::Values(ColourCase{"PureGreen", 65280, {0, 250, 0}},
                                           ColourCase{"BlackAsThePrintDrawsIt", 0, {1, 0, 0}},
                                           ColourCase{"RedInLowByte", 255, {255, 0, 0}},
                                           ColourCase{"Blue", 16711680, {0, 0, 255}},
                                           ColourCase{"NearGreenKept", 2412580, {36, 208, 36}}),
                         [](const auto &info) { return std::string(info.param.name); });

struct LineCase {
    const char *name;
    unsigned line, background, drawn;
};

class FrameColour : public ::testing::TestWithParam<LineCase> {};

// The frame and separator must show on the drawing area's background.
TEST_P(FrameColour, StandsOutFromTheBackground)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(visibleLineColour(c.line, c.background), c.drawn);
    EXPECT_GE(contrastRatio(visibleLineColour(c.line, c.background), c.background), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Colours, FrameColour,
                         ::testing::Values(LineCase{"WhiteOnWhiteBecomesBlack", kWhite, kWhite, 0},
                                           LineCase{"WhiteOnBlackKept", kWhite, 0, kWhite},
                                           LineCase{"RedOnWhiteKept", 255, kWhite, 255},
                                           LineCase{"LightGreyOnWhiteBecomesBlack", 0xDDDDDD, kWhite, 0},
                                           LineCase{"BlackOnNavyBecomesWhite", 0, 0x400000, kWhite}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ColourText, StoredForms)
{
    EXPECT_EQ(parseWindowsColour("16777215"), 16777215u);
    EXPECT_EQ(parseWindowsColour("$ffffff"), 0xFFFFFFu);
    EXPECT_EQ(parseWindowsColour("$0000FF"), 255u);
    EXPECT_EQ(parseWindowsColour("0x00ff00"), 65280u);
    EXPECT_EQ(parseWindowsColour(" clWhite "), 0xFFFFFFu);
    EXPECT_EQ(parseWindowsColour("clred"), 255u);
    EXPECT_EQ(parseWindowsColour("white"), std::nullopt);
    EXPECT_EQ(parseWindowsColour("-16777201"), std::nullopt);
    EXPECT_EQ(parseWindowsColour(""), std::nullopt);
}

TEST(PenWidth, IsAFractionOfTheAreaWidth)
{
    EXPECT_EQ(padPenWidth(1427, 1.0 / 665), 2);
    EXPECT_EQ(padPenWidth(600, 1.0 / 665), 0); // draws one pixel
    EXPECT_EQ(padPenWidth(1000, 0.0125), 12);
    EXPECT_EQ(padPenWidth(1000, -1), 0);
}

TEST(SignatureKeys, ReadFromTheEntryWithoutWritingTheLibrary)
{
    TempHome home;
    const std::string config = "[FRAMES]\r\ncount=1\r\n[FRAMES12]\r\nPPW=50\r\nPPH=33,5\r\ncolorpen=65280\r\n"
                               "sizepenP=0.01\r\n";
    home.write("config.ini", config);
    const SignatureKeys keys = readSignatureKeys("FRAMES12");
    EXPECT_DOUBLE_EQ(keys.ppw, 50);
    EXPECT_DOUBLE_EQ(keys.pph, 33.5);
    EXPECT_EQ(keys.colorpen, 65280u);
    EXPECT_DOUBLE_EQ(keys.sizepenP, 0.01);

    // An entry without signature keys: a 2:1 area in white ink, and nothing written.
    const SignatureKeys none = readSignatureKeys("FRAMES3");
    EXPECT_DOUBLE_EQ(none.ppw / none.pph, 2.0);
    EXPECT_EQ(none.colorpen, kPrintPenDefault);
    EXPECT_DOUBLE_EQ(none.sizepenP, 1.0 / 665);
    EXPECT_EQ(home.read("config.ini"), config);
}

TEST(SignatureKeys, AreaWithoutSizeFallsBackToTwoToOne)
{
    TempHome home;
    home.write("config.ini", "[FRAMES1]\r\nPPW=0\r\nPPH=33\r\n");
    const SignatureKeys keys = readSignatureKeys("FRAMES1");
    EXPECT_DOUBLE_EQ(keys.ppw, 100);
    EXPECT_DOUBLE_EQ(keys.pph, 50);
}

// ---- records, canvas and bitmap ----

TEST(StrokeList, FileTextEndsEveryRecordWithCrLf)
{
    StrokeList list;
    list.start(640, 320);
    list.moveTo(10, 20);
    list.lineTo(-3, 400);
    EXPECT_EQ(list.fileText(), "T;640;320\r\nM;10;20\r\nL;-3;400\r\n");
}

TEST(SignatureCanvas, MovesWhilePenIsUpDrawNothing)
{
    SignatureCanvas canvas(100, 50, 0, kWhite, 0.05);
    canvas.penMove({10, 10});
    canvas.penDown({10, 10});
    canvas.penUp();
    canvas.penMove({20, 20});
    EXPECT_EQ(canvas.strokes().records(), (std::vector<std::string>{"T;100;50", "M;10;10"}));
    EXPECT_EQ(canvas.image().pixelColor(20, 20), QColor(Qt::black));
}

TEST(SignatureCanvas, PureGreenInkDrawsRed0Green250Blue0)
{
    SignatureCanvas canvas(200, 100, 0, kPureGreen, 0.02); // 4 pixels wide
    EXPECT_EQ(canvas.penWidth(), 4);
    canvas.penDown({20, 50});
    canvas.penMove({180, 50});
    EXPECT_EQ(canvas.image().pixelColor(100, 50), QColor(0, 250, 0));
    EXPECT_EQ(canvas.image().pixelColor(100, 10), QColor(0, 0, 0));
}

TEST(Bmp24, IsABottomUpTwentyFourBitBitmapOfTheArea)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    image.setPixelColor(0, 0, QColor(10, 20, 30));   // top-left
    image.setPixelColor(2, 1, QColor(200, 100, 50)); // bottom-right
    const std::string bmp = encodeBmp24(image);

    ASSERT_EQ(bmp.size(), 54u + 2 * 12); // rows of 9 bytes padded to 12
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24); // bits per pixel
    // Bottom row first, blue-green-red.
    EXPECT_EQ(static_cast<unsigned char>(bmp[54 + 6]), 50);
    EXPECT_EQ(static_cast<unsigned char>(bmp[54 + 8]), 200);
    EXPECT_EQ(static_cast<unsigned char>(bmp[54 + 12]), 30);
    EXPECT_EQ(static_cast<unsigned char>(bmp[54 + 14]), 10);

    QImage back;
    ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar *>(bmp.data()), int(bmp.size()), "BMP"));
    EXPECT_EQ(back.size(), image.size());
    EXPECT_EQ(back.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(back.pixelColor(2, 1), QColor(200, 100, 50));
}
