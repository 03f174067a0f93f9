/*
 * Tests ApplyGadgets, which takes a shot image and a list of gadgets separated by "|", each made
 * of fields separated by "_", pastes icon pictures onto the shot and saves it back in the shot's
 * own format. The fixture builds a temporary home holding a white 400 x 300 BMP shot and two
 * solid-colour PNG pictures, and keeps the shot's original bytes. Each test reads the result back
 * and checks pixel colours, or checks log text gathered from the logs folder. A parameterised
 * suite puts one bad gadget after a valid one and expects a throw that leaves the shot file
 * byte-for-byte unchanged.
 */
#include "gadgets.h"

#include "codecs.h"

#include "support/temp_home.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <zlib.h>

namespace velano::imaging {
namespace {
namespace fs = std::filesystem;

using velano::testing::TempHome;

class GadgetsTest : public ::testing::Test {
protected:
    // The shot is written before m_before is read, so m_before holds the untouched file that the
    // failure tests compare against. The empty zz folder gives a second category folder, which the
    // first test checks for.
    GadgetsTest()
    {
        Image white = Image::rgb(400, 300);
        white.fill(255, 255, 255);
        writeBmp(white, shot());
        m_before = m_home.read("tmp/shot.bmp");
        picture("hats/hat.png", Image::rgb(50, 40), 255, 0, 0);
        picture("hats/cap.png", Image::rgba(40, 40), 0, 0, 255);
        fs::create_directories(m_home.file("patterns/icons/zz"));
    }
    // Creates tmp on every call, so the path can be used before anything has been written there.
    std::string shot() const
    {
        fs::create_directories(m_home.file("tmp"));
        return m_home.file("tmp/shot.bmp").string();
    }
    void picture(const std::string &name, Image image, uint8_t r, uint8_t g, uint8_t b)
    {
        // Alpha is forced to 255, so the RGBA cap is fully opaque like the RGB hat.
        image.fill(r, g, b, 255);
        const fs::path path = m_home.file("patterns/icons/" + name);
        fs::create_directories(path.parent_path());
        writePng(image, path.string());
    }
    Image result() const { return readBmp(shot()); }
    // The error_code overload makes a missing logs folder give an empty string instead of
    // throwing.
    std::string logs() const
    {
        std::string text;
        std::error_code ec;
        for (const auto &file : fs::directory_iterator(m_home.file("logs"), ec))
            text += m_home.read("logs/" + file.path().filename().string());
        return text;
    }

    TempHome m_home;
    std::string m_before;
};

using test::pngChunk;

// Builds the 1 x 1 indexed PNG used by OnlyRgbPicturesAreAccepted, chunk by chunk, so the picture
// keeps its palette colour type.
std::string indexedPng()
{
    const std::string header("\x00\x00\x00\x01\x00\x00\x00\x01\x08\x03\x00\x00\x00", 13);
    const std::string palette("\xff\x00\x00", 3);
    const std::string raw("\x00\x00", 2); // filter byte, index 0
    // compressBound gives the worst-case size, and the buffer is cut to the real compressed size
    // afterwards.
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(raw.data()), raw.size());
    packed.resize(size);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("PLTE", palette) +
           pngChunk("IDAT", packed) + pngChunk("IEND", "");
}

// Only the first three channels are compared, so any alpha value is ignored.
bool isColour(const uint8_t *p, int r, int g, int b)
{
    return p[0] == r && p[1] == g && p[2] == b;
}

TEST_F(GadgetsTest, PlacesAScaledPictureWithMinusSign)
{
    ASSERT_EQ(iconCategoryFolders().size(), 2u);
    std::vector<std::string> trace;
    ApplyGadgets(shot(), iconCategoryFolders(), "0_hat.png_100_!20_200_150_0",
                 [&](const std::string &line) { trace.push_back(line); });
    const Image image = result();
    // x = 100, y = -20, 200 x 150: rows -20..129, columns 100..299.
    EXPECT_TRUE(isColour(image.pixel(100, 0), 255, 0, 0));
    // Bottom-right corner of the sticker: column 100 + 200 - 1 = 299, row -20 + 150 - 1 = 129.
    EXPECT_TRUE(isColour(image.pixel(299, 129), 255, 0, 0));
    EXPECT_TRUE(isColour(image.pixel(99, 50), 255, 255, 255));
    EXPECT_TRUE(isColour(image.pixel(300, 50), 255, 255, 255));
    // Row 130 is one past the last covered row, so it stays white.
    EXPECT_TRUE(isColour(image.pixel(150, 130), 255, 255, 255));
    ASSERT_EQ(trace.size(), 2u);
    // With a turn of 0, the turned size wr,hr equals w,h.
    EXPECT_EQ(trace[1], "x,y,r,w,h,wr,hr = 100,-20,0,200,150,200,150");
}

TEST_F(GadgetsTest, LaterGadgetsLieOnTopAndATurnedGadgetKeepsItsCentre)
{
    ApplyGadgets(shot(), iconCategoryFolders(), "0_hat.png_100_100_100_60_0|0_cap.png_100_100_100_60_90");
    const Image image = result();
    // The cap (blue), turned a quarter, is 60 x 100 centred where the 100 x 60 hat is centred.
    int minX = 400, maxX = 0, minY = 300, maxY = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (image.pixel(x, y)[2] > 200 && image.pixel(x, y)[0] < 50) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // Both gadgets are centred at (100 + 100/2, 100 + 60/2) = (150, 130).
    EXPECT_NEAR((minX + maxX + 1) / 2.0, 150, 1.0);
    EXPECT_NEAR((minY + maxY + 1) / 2.0, 130, 1.0);
    EXPECT_NEAR(maxX - minX + 1, 60, 1);
    EXPECT_NEAR(maxY - minY + 1, 100, 1);
    // The hat covers columns 100..199 and rows 100..159, while the turned cap covers 120..179 and
    // 80..179, so (105, 105) shows only the hat.
    EXPECT_TRUE(isColour(image.pixel(105, 105), 255, 0, 0)); // the hat's corner outside the cap
}

TEST_F(GadgetsTest, SkippedGadgetsAreLoggedAndTheShotIsSavedAgain)
{
    // In order: only six fields, a non-PNG name, a parent-directory path and a subfolder path;
    // each of these gadgets is skipped, not treated as an error.
    for (const char *list : {"0_hat.png_1_1_50_40", "0_hat.jpg_1_1_50_40_0", "0_../hats/hat.png_1_1_50_40_0",
                             "0_sub/hat.png_1_1_50_40_0"}) {
        ApplyGadgets(shot(), iconCategoryFolders(), list);
        EXPECT_EQ(result(), readBmp(shot())) << list;
        // The rewritten BMP must match the original bytes exactly.
        EXPECT_EQ(m_home.read("tmp/shot.bmp"), m_before) << list;
    }
    EXPECT_NE(logs().find("addgadget - param <7"), std::string::npos);
}

struct FailureCase {
    const char *name;
    const char *list;
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class GadgetFailureTest : public GadgetsTest, public ::testing::WithParamInterface<FailureCase> {};

// The whole request fails and the shot file is left as it was.
TEST_P(GadgetFailureTest, LeavesTheShotUnchanged)
{
    picture("hats/grey.png", Image::rgb(5, 5), 1, 1, 1);
    // The valid first gadget shows that one bad gadget stops the whole request, not only itself.
    EXPECT_ANY_THROW(
        ApplyGadgets(shot(), iconCategoryFolders(), std::string("0_hat.png_0_0_50_40_0|") + GetParam().list));
    EXPECT_EQ(m_home.read("tmp/shot.bmp"), m_before);
}

INSTANTIATE_TEST_SUITE_P(Requests, GadgetFailureTest,
                         ::testing::Values(FailureCase{"OneField", "0"},
                                           FailureCase{"CategoryNotANumber", "x_hat.png_1_1_5_5_0"},
                                           FailureCase{"CategoryOutOfRange", "7_hat.png_1_1_5_5_0"},
                                           FailureCase{"TurnWithPoint", "0_hat.png_1_1_5_5_1.5"},
                                           FailureCase{"TurnNotANumber", "0_hat.png_1_1_5_5_abc"},
                                           FailureCase{"MissingPicture", "0_nothere.png_1_1_5_5_0"},
                                           FailureCase{"ZeroWidth", "0_hat.png_1_1_0_5_0"},
                                           // A 400 x 300 shot: no sticker larger than it or longer than 800.
                                           FailureCase{"Huge", "0_hat.png_0_0_12000_12000_0"},
                                           FailureCase{"HugeTurned", "0_hat.png_0_0_20000_20000_45"},
                                           FailureCase{"LargerThanTheShot", "0_hat.png_0_0_401_300_0"},
                                           FailureCase{"LongerThanTwiceTheShot", "0_hat.png_0_0_801_10_0"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GadgetsTest, FarAwayPositionsAndTheLargestStickerAreFine)
{
    ApplyGadgets(shot(), iconCategoryFolders(),
                 "0_hat.png_100000000000000000000_!100000000000000000000_50_40_0|0_hat.png_!2147483648_0_50_40_45|"
                 "0_hat.png_0_0_400_300_0");
    EXPECT_TRUE(isColour(result().pixel(399, 299), 255, 0, 0));
}

TEST_F(GadgetsTest, OnlyTheFirstHundredGadgetsAreApplied)
{
    std::string list;
    for (int i = 0; i < 150; ++i)
        list += std::string(i ? "|" : "") + "0_hat.png_" + std::to_string(i * 2) + "_0_2_2_0";
    ApplyGadgets(shot(), iconCategoryFolders(), list);
    EXPECT_TRUE(isColour(result().pixel(198, 0), 255, 0, 0));
    EXPECT_TRUE(isColour(result().pixel(200, 0), 255, 255, 255));
    EXPECT_NE(logs().find("150 gadgets, the first 100 applied"), std::string::npos);
}

TEST_F(GadgetsTest, OnlyRgbPicturesAreAccepted)
{
    // A 1 x 1 indexed picture (colour type 3), put together chunk by chunk.
    const std::string path = m_home.file("patterns/icons/hats/indexed.png").string();
    m_home.write("patterns/icons/hats/indexed.png", indexedPng());
    // Confirms the built file really reads as a palette picture before the rejection is tested.
    ASSERT_EQ(readPngPicture(path).storedType, PngColourType::Palette);
    try {
        ApplyGadgets(shot(), iconCategoryFolders(), "0_indexed.png_1_1_1_1_0");
        ADD_FAILURE() << "accepted an indexed picture";
    } catch (const std::exception &error) {
        // The exact message is checked, not just that something was thrown.
        EXPECT_STREQ(error.what(), "Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
    }
    EXPECT_EQ(m_home.read("tmp/shot.bmp"), m_before);
}

TEST_F(GadgetsTest, JpegShotsAreRewrittenAsJpeg)
{
    Image photo = Image::rgb(100, 80);
    photo.fill(255, 255, 255);
    const std::string path = m_home.file("tmp/shot1.jpg").string();
    writeJpeg(photo, path);
    ApplyGadgets(path, iconCategoryFolders(), "0_hat.png_10_10_50_40_0");
    const Image back = readJpeg(path);
    // JPEG is lossy, so the red hat at (30, 30) is checked with thresholds rather than exact
    // values.
    EXPECT_GT(back.pixel(30, 30)[0], 230);
    EXPECT_LT(back.pixel(30, 30)[1], 30);
}

} // namespace
} // namespace velano::imaging
