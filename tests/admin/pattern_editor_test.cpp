// The pattern editor's operations on the libraries: adding, copying, deleting, storing,
// imports and thumbnails, on a temporary installation.
#include "pattern_fixture.h"

#include "codecs.h"
#include "editor_thumbnail.h"
#include "langtext.h"
#include "pattern_editor.h"
#include "pattern_entries.h"
#include "pattern_imports.h"
#include "pattern_list.h"
#include "test_gif.h"

#include <fstream>

namespace velano::admin {
namespace {
namespace fs = std::filesystem;
using imaging::Image;

// A minimal frame entry as an operator might have written it by hand.
void writeFrame(const testing::TempHome &home, const std::string &sections, int count)
{
    // Replaces config.ini with a FRAMES count line and the given sections; the count may disagree
    // with the sections present.
    home.write("config.ini", "[FRAMES]\r\ncount=" + std::to_string(count) + "\r\n" + sections);
}

TEST_F(PatternTest, AddingTakesTheLowestFreeNumberAndCountsOneMore)
{
    // Sections 1, 2 and 4 exist, so 3 is the lowest free number and the count goes from 3 to 4;
    // the entry gets 152 x 102 mm, cut_width 0 and a thumbnail.
    writeFrame(m_home, "[FRAMES1]\r\nW=152\r\n[FRAMES2]\r\nW=152\r\n[FRAMES4]\r\nW=152\r\n", 3);
    EXPECT_EQ(AddEntry("FRAMES", NewEntryParams{}), "FRAMES3");
    EXPECT_EQ(ini("FRAMES", "count"), "4");
    EXPECT_EQ(ini("FRAMES3", "W"), "152");
    EXPECT_EQ(ini("FRAMES3", "H"), "102");
    EXPECT_EQ(ini("FRAMES3", "cut_width"), "0");
    EXPECT_EQ(ini("FRAMES3", "Printername"), "");
    EXPECT_EQ(ini("FRAMES3", "name"), "");
    EXPECT_TRUE(exists("FRAMES/thumb/img3.jpg"));
}

TEST_F(PatternTest, AStripWithFourAreasStaysInsideItsWidth)
{
    // The 51 x 152 strip sets cut_width 1 and its four default areas of 42 x 31 mm run along one
    // row at x 5, 10, 15, 20.
    NewEntryParams params;
    params.size = PageChoice::Strip51x152;
    params.areas = 4;
    params.picture = "ramka.png";
    const std::string name = AddEntry("FRAMES", params);
    ASSERT_EQ(name, "FRAMES1");
    EXPECT_EQ(ini(name, "W"), "51");
    EXPECT_EQ(ini(name, "H"), "152");
    EXPECT_EQ(ini(name, "cut_width"), "1");
    EXPECT_EQ(ini(name, "name"), "ramka.png");
    const char *xs[] = {"5", "10", "15", "20"};
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        EXPECT_EQ(ini(name, "X" + n), xs[k - 1]);
        EXPECT_EQ(ini(name, "Y" + n), "5");
        EXPECT_EQ(ini(name, "W" + n), "42");
        EXPECT_EQ(ini(name, "H" + n), "31");
    }
    // Only the four asked-for areas are written, so there is no X5.
    EXPECT_FALSE(ini(name, "X5"));
}

TEST_F(PatternTest, AnIdentifierKeepsItsPictureInNamet)
{
    NewEntryParams params;
    params.picture = "karta.jpg";
    // An identifier entry keeps its picture under namet and writes no name key.
    EXPECT_EQ(AddEntry("IDENTYF", params), "IDENTYF1");
    EXPECT_EQ(ini("IDENTYF1", "namet"), "karta.jpg");
    EXPECT_FALSE(ini("IDENTYF1", "name"));
}

// One default-area case: gtest name, page width in mm, area count and the expected (x, y) of each
// area.
struct AreaCase {
    const char *name;
    int pageWidth;
    int count;
    std::vector<std::pair<double, double>> expected;
};

class DefaultAreas : public ::testing::TestWithParam<AreaCase> {};

TEST_P(DefaultAreas, RunAlongTheRowAndWrapWhenPastTheWidth)
{
    const AreaCase &c = GetParam();
    const std::vector<SlotMm> areas = defaultAreas(c.pageWidth, c.count);
    ASSERT_EQ(areas.size(), c.expected.size());
    for (size_t j = 0; j < areas.size(); ++j) {
        EXPECT_EQ(areas[j].x, c.expected[j].first) << j;
        EXPECT_EQ(areas[j].y, c.expected[j].second) << j;
        EXPECT_EQ(areas[j].w, 42);
        EXPECT_EQ(areas[j].h, 31);
    }
}

// Areas step 5 mm along a row while x stays within the page width, then wrap 10 mm lower: on a 40
// mm page x = 40 still fits, the ninth wraps to (5, 15); on an 8 mm page the second wraps at once.
INSTANTIATE_TEST_SUITE_P(
    Pages, DefaultAreas,
    ::testing::Values(
        AreaCase{"strip4", 51, 4, {{5, 5}, {10, 5}, {15, 5}, {20, 5}}},
        AreaCase{"custom3", 40, 3, {{5, 5}, {10, 5}, {15, 5}}},
        AreaCase{"custom9", 40, 9, {{5, 5}, {10, 5}, {15, 5}, {20, 5}, {25, 5}, {30, 5}, {35, 5}, {40, 5}, {5, 15}}},
        AreaCase{"narrow", 8, 2, {{5, 5}, {5, 15}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PatternTest, CustomSizeComesFromTheFields)
{
    NewEntryParams params;
    params.size = PageChoice::Custom;
    params.customWidth = 40;
    params.customHeight = 60;
    params.areas = 9;
    // A custom page takes its size from customWidth and customHeight, and the ninth area wraps to
    // (5, 15).
    const std::string name = AddEntry("BACKGROUND", params);
    EXPECT_EQ(name, "BACKGROUND1");
    EXPECT_EQ(ini(name, "W"), "40");
    EXPECT_EQ(ini(name, "H"), "60");
    EXPECT_EQ(ini(name, "cut_width"), "0");
    EXPECT_EQ(ini(name, "X9"), "5");
    EXPECT_EQ(ini(name, "Y9"), "15");
}

TEST_F(PatternTest, DeletingTheLastFrameIsRefusedAndChangesNothing)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=152\r\n", 1);
    m_home.write("FRAMES/thumb/img1.jpg", "x");
    const std::string before = configText();
    // With only one frame the delete is refused with message8; the config text and thumbnail are
    // left exactly as they were.
    EXPECT_EQ(DeleteEntry("FRAMES1"), "message8");
    EXPECT_EQ(configText(), before);
    EXPECT_TRUE(exists("FRAMES/thumb/img1.jpg"));
}

TEST_F(PatternTest, DeletingRemovesSectionAndThumbnailButKeepsPictures)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=152\r\nname=a.png\r\n[FRAMES2]\r\nW=152\r\nname=a.png\r\n", 2);
    m_home.write("FRAMES/thumb/img2.jpg", "x");
    m_home.write("FRAMES/a.png", "x");
    // std::nullopt means success: count drops to 1 and the section and thumbnail go, while a.png
    // stays on disk.
    EXPECT_EQ(DeleteEntry("FRAMES2"), std::nullopt);
    EXPECT_EQ(ini("FRAMES", "count"), "1");
    EXPECT_FALSE(ini("FRAMES2", "W"));
    EXPECT_FALSE(exists("FRAMES/thumb/img2.jpg"));
    EXPECT_TRUE(exists("FRAMES/a.png"));
}

TEST_F(PatternTest, OpeningShowsMillimetresAsPreviewPixelsAndStoringWritesThemBack)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=152\r\nH=102\r\nX1=5\r\nY1=5\r\nW1=42\r\nH1=31\r\nR1=0\r\n", 1);
    // At 4 pixels per mm the 5, 42 and 31 mm values open as 20, 168 and 124 pixels; the label
    // shows millimetres and their ratio, 42 / 31 = 1.35484.
    EditorEntry entry = OpenEntry("FRAMES1", kOpenScale);
    EXPECT_EQ(entry.layout.surfaceWidth(), 608);
    EXPECT_EQ(entry.layout.surfaceHeight(), 408);
    ASSERT_EQ(entry.layout.areas().size(), 1u);
    const AreaShape &area = entry.layout.areas().at(1);
    EXPECT_EQ((PixelRect{area.left, area.top, area.width, area.height}), (PixelRect{20, 20, 168, 124}));
    EXPECT_EQ(entry.layout.sizeLabel(), "42,00 x 31,00 mm 1,35484");

    // Storing converts the pixels back, so every key returns to its original millimetres.
    ASSERT_EQ(StoreEntry(entry, false), StoreResult::Stored);
    EXPECT_EQ(ini("FRAMES1", "X1"), "5");
    EXPECT_EQ(ini("FRAMES1", "Y1"), "5");
    EXPECT_EQ(ini("FRAMES1", "W1"), "42");
    EXPECT_EQ(ini("FRAMES1", "H1"), "31");
    EXPECT_EQ(ini("FRAMES1", "R1"), "0");

    const EditorEntry zoomed = OpenEntry("FRAMES1", kZoomScale);
    EXPECT_EQ(zoomed.layout.surfaceWidth(), 1520);
    EXPECT_EQ(zoomed.layout.surfaceHeight(), 1020);
}

TEST_F(PatternTest, StoringRenumbersTheAreasWithoutGaps)
{
    writeFrame(m_home,
               "[FRAMES1]\r\nW=100\r\nH=100\r\nX1=1\r\nY1=1\r\nW1=10\r\nH1=10\r\nX2=2\r\nY2=2\r\nW2=20\r\nH2=20\r\n"
               "X3=3\r\nY3=3\r\nW3=30\r\nH3=30\r\n",
               1);
    EditorEntry entry = OpenEntry("FRAMES1", kOpenScale);
    entry.layout.beginDrag(2, 0, 0);
    entry.layout.endDrag();
    // With area 2 deleted, storing moves area 3 into number 2 and removes every key of number 3.
    entry.layout.deleteArea();
    StoreEntry(entry, false);
    EXPECT_EQ(ini("FRAMES1", "X1"), "1");
    EXPECT_EQ(ini("FRAMES1", "W1"), "10");
    EXPECT_EQ(ini("FRAMES1", "X2"), "3");
    EXPECT_EQ(ini("FRAMES1", "W2"), "30");
    for (const char *gone : {"X3", "Y3", "W3", "H3", "R3"})
        EXPECT_FALSE(ini("FRAMES1", gone)) << gone;
}

// One rotation case: gtest name, angle entered in the fields and the R1 text expected after
// storing.
struct RotationCase {
    const char *name;
    int angle;
    const char *stored;
};
// Combines the pattern fixture's temporary installation with the rotation cases.
class StoredRotation : public PatternTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(StoredRotation, BelowMinusOneGainsAFullTurn)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=100\r\nH=100\r\nX1=1\r\nY1=1\r\nW1=10\r\nH1=10\r\n", 1);
    EditorEntry entry = OpenEntry("FRAMES1", kOpenScale);
    entry.layout.fields.angle = GetParam().angle;
    entry.layout.applyToSelected();
    StoreEntry(entry, false);
    EXPECT_EQ(ini("FRAMES1", "R1"), GetParam().stored);
}

// -90 becomes 270 and -2 becomes 358, while -1 is stored as -1 and positive angles unchanged.
INSTANTIATE_TEST_SUITE_P(Angles, StoredRotation,
                         ::testing::Values(RotationCase{"minus90", -90, "270"}, RotationCase{"minus1", -1, "-1"},
                                           RotationCase{"minus2", -2, "358"}, RotationCase{"plus90", 90, "90"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PatternTest, ClearedOverlaysLoseTheirKeys)
{
    writeFrame(m_home,
               "[FRAMES1]\r\nW=100\r\nH=100\r\nLTXT=Wesele#13Ani\r\nLX=10\r\nLY=5\r\nLF=Arial\r\nLFCHARSET=238\r\n"
               "LC=0\r\nLS=8\r\nLLOGO=logo.png\r\nLLX=1\r\nLLY=1\r\nLLW=15\r\nLLH=10\r\nCODE=1\r\nCODELX=1\r\n"
               "CODELY=1\r\nCODELF=Arial\r\nCODELC=0\r\nCODELS=5\r\n",
               1);
    // Clearing the caption text, the logo file and the code flag removes all their keys on
    // storing, while CODE stays as 0.
    EditorEntry entry = OpenEntry("FRAMES1", kOpenScale);
    EXPECT_EQ(entry.caption.text, "Wesele#13Ani");
    EXPECT_EQ(entry.caption.top, 40);
    EXPECT_EQ(entry.caption.size, 32);
    entry.caption.text.clear();
    entry.logo.file.clear();
    entry.code.show = false;
    StoreEntry(entry, false);
    for (const char *key : {"LX", "LY", "LTXT", "LF", "LFCHARSET", "LC", "LS", "LLOGO", "LLX", "LLY", "LLW", "LLH",
                            "CODELX", "CODELY", "CODELF", "CODELC", "CODELS"})
        EXPECT_FALSE(ini("FRAMES1", key)) << key;
    EXPECT_EQ(ini("FRAMES1", "CODE"), "0");
}

TEST_F(PatternTest, ColoursAvoidTheKeyColoursAndComeBackWhenLoaded)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=100\r\nH=100\r\n", 1);
    EditorEntry entry = OpenEntry("FRAMES1", kOpenScale);
    entry.caption.text = "Hej";
    entry.caption.colour = 65280; // pure green
    entry.signature.colour = 255; // pure red
    entry.titleId = "Wesele";
    StoreEntry(entry, false);
    // The chosen pure green and pure red are stored as other values, and opening the entry again
    // brings the chosen colours back; titleId goes to TITLE_FRAMES1 in the lang_pol texts.
    EXPECT_EQ(ini("FRAMES1", "LC"), "2412580");
    EXPECT_EQ(ini("FRAMES1", "colorpen"), "1645012");
    EXPECT_EQ(getlangtext("lang_pol", "TITLE_FRAMES1", "?"), "Wesele");
    const EditorEntry again = OpenEntry("FRAMES1", kOpenScale);
    EXPECT_EQ(again.caption.colour, 65280);
    EXPECT_EQ(again.signature.colour, 255);
}

TEST_F(PatternTest, SignaturePenIsStoredAsAFractionOfTheAreaWidth)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=100\r\nH=100\r\nPPX=10\r\nPPLY=20\r\nPPW=50\r\nPPH=25\r\nsizepen=4\r\n", 1);
    EditorEntry entry = OpenEntry("FRAMES1", kOpenScale);
    // PPW 50 mm opens as 200 pixels at 4 per mm.
    EXPECT_EQ(entry.signature.width, 200);
    EXPECT_EQ(entry.signature.penSize, 4);
    StoreEntry(entry, false);
    // The pen is stored as its share of the area width: 4 / 200 = 0,02.
    EXPECT_EQ(ini("FRAMES1", "sizepenP"), "0,02");
    EXPECT_EQ(ini("FRAMES1", "PPX"), "10");
    EXPECT_EQ(ini("FRAMES1", "PPLY"), "20");
}

TEST_F(PatternTest, StoringWithThumbnailNeedsThePicture)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=152\r\nH=102\r\nname=brak.png\r\n", 1);
    EditorEntry entry = OpenEntry("FRAMES1", kOpenScale);
    entry.opis = "changed";
    const std::string before = configText();
    // With the picture missing, storing with a thumbnail returns MissingPicture and writes
    // nothing, not even the changed opis.
    EXPECT_EQ(StoreEntry(entry, true), StoreResult::MissingPicture);
    EXPECT_EQ(configText(), before);

    imaging::Image overlay = imaging::Image::rgba(20, 10);
    fs::create_directories(m_home.file("FRAMES"));
    imaging::writePng(overlay, m_home.file("FRAMES/brak.png").string());
    // Once brak.png exists the same entry stores its opis and makes the thumbnail.
    EXPECT_EQ(StoreEntry(entry, true), StoreResult::Stored);
    EXPECT_EQ(ini("FRAMES1", "opis"), "changed");
    EXPECT_TRUE(exists("FRAMES/thumb/img1.jpg"));
}

TEST_F(PatternTest, CopyTakesEveryStoredKeyIntoTheLowestFreeNumber)
{
    writeFrame(m_home,
               "[FRAMES1]\r\nW=51\r\nH=152\r\ncut_width=1\r\nX1=5\r\nY1=5\r\nW1=42\r\nH1=31\r\nR1=90\r\n"
               "LTXT=Hej\r\nLS=8\r\nopis=pasek\r\n[FRAMES3]\r\nW=152\r\n",
               2);
    // FRAMES1 and FRAMES3 exist, so the copy takes 2 and the count goes from 2 to 3.
    EXPECT_EQ(CopyEntry("FRAMES1"), "FRAMES2");
    EXPECT_EQ(ini("FRAMES", "count"), "3");
    for (const char *key : {"W", "H", "cut_width", "X1", "Y1", "W1", "H1", "R1", "LTXT", "LS", "opis"})
        EXPECT_EQ(ini("FRAMES2", key), ini("FRAMES1", key)) << key;
    EXPECT_TRUE(exists("FRAMES/thumb/img2.jpg"));
}

TEST_F(PatternTest, ThumbnailIs640HighWithTheBuiltInModelWhenTheFileIsMissing)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=152\r\nH=102\r\nX1=5\r\nY1=5\r\nW1=42\r\nH1=31\r\nR1=90\r\n", 1);
    // No model photo is installed, so the thumbnail is built with the built-in model, 400 x 267,
    // and the missing file is logged; the result is 640 pixels high.
    MakeEditorThumbnail(EntryName{"FRAMES", 1});
    const imaging::JpegInfo info = imaging::readJpegInfo(m_home.file("FRAMES/thumb/img1.jpg").string());
    EXPECT_EQ(info.width, 952);
    EXPECT_EQ(info.height, 640);
    EXPECT_NE(log().find("thumb no found:"), std::string::npos);

    const Image model = builtInModelPicture();
    EXPECT_EQ(model.width(), 400);
    EXPECT_EQ(model.height(), 267);
}

TEST_F(PatternTest, ThumbnailShowsTheModelPhotoInTheAreaOnly)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=100\r\nH=100\r\nX1=50\r\nY1=50\r\nW1=50\r\nH1=50\r\n", 1);
    // COLOR 255 makes the page red, while the model photo is blue.
    setIni("BACKGROUND", "COLOR", "255"); // red page
    Image model = Image::rgb(40, 40);
    model.fill(0, 0, 200);
    fs::create_directories(m_home.file("lang_pol/patterns"));
    imaging::writePng(model, m_home.file("lang_pol/patterns/zdjecie-wzorcowe.png").string());
    MakeEditorThumbnail(EntryName{"FRAMES", 1});
    const Image thumb = imaging::readJpeg(m_home.file("FRAMES/thumb/img1.jpg").string());
    ASSERT_EQ(thumb.height(), 640);
    // The 100 mm page is 640 pixels high, so the area from 50 mm starts at 320: (500, 500) shows
    // the blue photo and (100, 100) the red page.
    const uint8_t *outside = thumb.pixel(100, 100);
    const uint8_t *inside = thumb.pixel(500, 500);
    EXPECT_GT(outside[0], 200);
    EXPECT_LT(outside[2], 60);
    EXPECT_LT(inside[0], 60);
    EXPECT_GT(inside[2], 150);
    EXPECT_EQ(log().find("thumb no found:"), std::string::npos);
}

// A 24-bit bitmap with one pixel per case of the red test.
TEST_F(PatternTest, BitmapFrameBecomesPngTransparentExactlyWhereRed)
{
    // Only pure red and (251, 4, 4) become transparent; 250 red, or 5 in green or blue, stays
    // opaque like the other colours.
    const std::vector<std::array<uint8_t, 3>> pixels = {{255, 0, 0}, {251, 4, 4}, {250, 0, 0}, {255, 5, 0},
                                                        {255, 0, 5}, {0, 255, 0}, {10, 20, 30}};
    Image bitmap = Image::rgb(static_cast<int>(pixels.size()), 1);
    for (size_t i = 0; i < pixels.size(); ++i)
        std::copy(pixels[i].begin(), pixels[i].end(), bitmap.pixel(static_cast<int>(i), 0));
    const std::string source = (m_home.root() / "logo.BMP").string();
    imaging::writeBmp(bitmap, source);

    EXPECT_EQ(importNewEntryPicture("FRAMES", source), "logo.png");
    const Image png = imaging::readPng(m_home.file("FRAMES/logo.png").string());
    ASSERT_TRUE(png.hasAlpha());
    const uint8_t expectedAlpha[] = {0, 0, 255, 255, 255, 255, 255};
    for (int x = 0; x < png.width(); ++x)
        EXPECT_EQ(png.pixel(x, 0)[3], expectedAlpha[x]) << x;
}

// A GIF frame, new or chosen for an entry, is stored as a PNG with its transparency.
TEST_F(PatternTest, GifFrameBecomesPngWithItsTransparency)
{
    const std::string source = (m_home.root() / "serca.GIF").string();
    // The GIF's first pixel is transparent; both the new-entry import and ChoosePicture must store
    // serca.png with that alpha kept.
    std::ofstream(source, std::ios::binary) << imaging::test::twoColourGif(8, 4, true);
    for (const std::string &stored :
         {importNewEntryPicture("FRAMES", source).value_or(""), ChoosePicture("FRAMES", source).fileName}) {
        EXPECT_EQ(stored, "serca.png");
        const Image png = imaging::readPng(m_home.file("FRAMES/serca.png").string());
        ASSERT_TRUE(png.hasAlpha());
        EXPECT_EQ(png.pixel(0, 0)[3], 0);
        EXPECT_EQ(png.pixel(1, 0)[3], 255);
        EXPECT_GT(png.pixel(1, 0)[0], 200); // the red left half
    }
    // A background entry refuses the GIF with message2.
    EXPECT_EQ(ChoosePicture("BACKGROUND", source).message, "message2");
}

TEST_F(PatternTest, ImportsAcceptOnlyTheirKindOfPicture)
{
    Image picture = Image::rgb(10, 10);
    const std::string jpeg = (m_home.root() / "tlo.jpg").string();
    imaging::writeJpeg(picture, jpeg);
    // A frame refuses a JPEG as its picture, while a background copies it in under its own name.
    EXPECT_EQ(importNewEntryPicture("FRAMES", jpeg), std::nullopt);
    EXPECT_EQ(importNewEntryPicture("BACKGROUND", jpeg), "tlo.jpg");
    EXPECT_TRUE(exists("BACKGROUND/tlo.jpg"));

    // Each library refuses a JPEG with its own message, yet a frame accepts one as its background.
    EXPECT_EQ(ChoosePicture("IDENTYF", jpeg).message, "message22");
    EXPECT_EQ(ChoosePicture("FRAMES", jpeg).message, "message2");
    EXPECT_EQ(ChooseFrameBackground("BACKGROUND", jpeg).message, "message1");
    const ImportResult background = ChooseFrameBackground("FRAMES", jpeg);
    EXPECT_TRUE(background.imported());
    EXPECT_TRUE(exists("FRAMES/tlo.jpg"));
}

TEST_F(PatternTest, BackgroundIsFittedToThePageProportions)
{
    Image square = Image::rgb(100, 100);
    square.fill(0, 0, 0);
    const std::string jpeg = (m_home.root() / "kwadrat.jpg").string();
    imaging::writeJpeg(square, jpeg);
    ASSERT_EQ(importNewEntryPicture("BACKGROUND", jpeg), "kwadrat.jpg");
    // The 100 x 100 square fitted to 152 x 102 grows to 100 × 152 / 102, about 149 wide, with
    // white margins and the picture in the middle.
    fitBackgroundToPage("BACKGROUND", "kwadrat.jpg", 152, 102);
    const Image wide = imaging::readJpeg(m_home.file("BACKGROUND/kwadrat.jpg").string());
    EXPECT_EQ(wide.width(), 149);
    EXPECT_EQ(wide.height(), 100);
    EXPECT_GT(wide.pixel(2, 50)[0], 200); // white margin
    EXPECT_LT(wide.pixel(74, 50)[0], 40); // the picture in the middle

    // The second fit starts from the 149 x 100 file: 149 × 152 / 51 gives about 444 high.
    fitBackgroundToPage("BACKGROUND", "kwadrat.jpg", 51, 152);
    const Image tall = imaging::readJpeg(m_home.file("BACKGROUND/kwadrat.jpg").string());
    EXPECT_EQ(tall.width(), 149);
    EXPECT_EQ(tall.height(), 444); // the 149 x 100 picture of the first fit
}

TEST_F(PatternTest, LogoIsPlacedAHundredPixelsWideAndKeepsItsProportion)
{
    Image logo = Image::rgba(400, 100);
    const std::string file = (m_home.root() / "logo.png").string();
    imaging::writePng(logo, file);
    // The 400 x 100 logo is copied into PATTERNS and placed 100 wide, so 25 high.
    const ChosenLogo chosen = ChooseLogo(file);
    EXPECT_EQ(chosen.fileName, "logo.png");
    EXPECT_TRUE(exists("PATTERNS/logo.png"));
    EXPECT_EQ(chosen.width, 100);
    EXPECT_EQ(chosen.height, 25);

    LogoOverlay overlay{
        0, 0, chosen.width, chosen.height, chosen.fileName, true, chosen.pictureWidth, chosen.pictureHeight};
    // While proportional, 200 wide gives 50 high and 10 high gives 40 wide; once not, a new width
    // leaves the height.
    overlay.setWidth(200);
    EXPECT_EQ(overlay.height, 50);
    overlay.setHeight(10);
    EXPECT_EQ(overlay.width, 40);
    overlay.proportional = false;
    overlay.setWidth(77);
    EXPECT_EQ(overlay.height, 10);
}

TEST_F(PatternTest, ListWritesActivityAtOnceAndTogglesAll)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=152\r\nopis=pierwszy\r\n[FRAMES3]\r\nW=152\r\nACTIVE=0\r\n", 2);
    PatternList list;
    // Loading reads the rows in slot order, treats a missing ACTIVE as active, and makes the
    // missing thumbnail of FRAMES3.
    list.load(true, false);
    ASSERT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(list.rows()[0].name, "FRAMES1");
    EXPECT_EQ(list.rows()[0].opis, "pierwszy");
    EXPECT_TRUE(list.rows()[0].active);
    EXPECT_FALSE(list.rows()[1].active);
    EXPECT_TRUE(exists("FRAMES/thumb/img3.jpg"));

    // setActive writes ACTIVE to the ini at once; with every row then active, toggleAll clears
    // them all, and called again sets them all.
    list.setActive(1, true);
    EXPECT_EQ(ini("FRAMES3", "ACTIVE"), "1");
    EXPECT_TRUE(list.toggleClears());
    list.toggleAll();
    EXPECT_EQ(ini("FRAMES1", "ACTIVE"), "0");
    EXPECT_EQ(ini("FRAMES3", "ACTIVE"), "0");
    EXPECT_FALSE(list.toggleClears());
    list.toggleAll();
    EXPECT_EQ(ini("FRAMES1", "ACTIVE"), "1");
}

TEST_F(PatternTest, UnreadableThumbnailIsLoggedAndDeleted)
{
    writeFrame(m_home, "[FRAMES1]\r\nW=152\r\n", 1);
    m_home.write("FRAMES/thumb/img1.jpg", "not a picture");
    // The unreadable thumbnail gives no picture, and it is logged and deleted so it can be made
    // again.
    const PatternRow row = PatternList::readRow("FRAMES1");
    EXPECT_EQ(PatternList::rowPicture(row, 80), std::nullopt);
    EXPECT_NE(log().find("Active:"), std::string::npos);
    EXPECT_FALSE(exists("FRAMES/thumb/img1.jpg"));
}

TEST_F(PatternTest, CountsAreFixedAtLoadAndAnEmptyLibraryOffersItsFirstName)
{
    // The count of 7 is rewritten as the 2 frames present, and the empty BACKGROUND library gets
    // count 1 with BACKGROUND1 offered; with true only the frame names come back.
    writeFrame(m_home, "[FRAMES2]\r\nW=152\r\n[FRAMES5]\r\nW=152\r\n[IDENTYF1]\r\nW=10\r\n", 7);
    EXPECT_EQ(normaliseCounts(true), (std::vector<std::string>{"FRAMES2", "FRAMES5"}));
    EXPECT_EQ(ini("FRAMES", "count"), "2");
    EXPECT_EQ(ini("BACKGROUND", "count"), "1");
    EXPECT_EQ(normaliseCounts(false), (std::vector<std::string>{"FRAMES2", "FRAMES5", "BACKGROUND1", "IDENTYF1"}));
}

} // namespace
} // namespace velano::admin
