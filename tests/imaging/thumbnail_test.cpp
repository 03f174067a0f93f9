// The booth's pattern thumbnails: sized for the box the pattern page shows them in, and
// remade when the screen asks for another size.
#include "codecs.h"
#include "image.h"
#include "pattern_library.h"
#include "support/temp_home.h"
#include "thumbnail.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano::imaging {
namespace {
namespace fs = std::filesystem;

struct BoxCase {
    const char *name;
    int widthMm, heightMm;
    Size box, expected;
};
class ThumbnailSize : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ThumbnailSize, FillsTheBoxWithThePagesProportions)
{
    const BoxCase &c = GetParam();
    EXPECT_EQ(thumbnailSize(c.widthMm, c.heightMm, c.box), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ThumbnailSize,
                         ::testing::Values(BoxCase{"DefaultIs300Wide", 152, 102, kDefaultThumbnailBox, {300, 201}},
                                           BoxCase{"LandscapeLimitedByHeight", 152, 102, {1920, 583}, {868, 583}},
                                           BoxCase{"PortraitStripLimitedByHeight", 51, 152, {1080, 583}, {195, 583}},
                                           BoxCase{"LimitedByWidth", 152, 102, {400, 583}, {400, 268}},
                                           BoxCase{"InvalidPage", 0, 102, {400, 583}, {0, 0}}),
                         [](const auto &info) { return std::string(info.param.name); });

class ThumbnailTest : public ::testing::Test {
protected:
    ThumbnailTest()
    {
        fs::create_directories(home.file("FRAMES"));
        home.write("config.ini", "[options]\r\n[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nname=frame.png\r\nACTIVE=1\r\n"
                                 "W=152\r\nH=102\r\nX1=10\r\nY1=10\r\nW1=132\r\nH1=82\r\nR1=0\r\n");
        Image frame = Image::rgba(431, 289);
        frame.fill(200, 30, 90, 255);
        writePng(frame, home.file("FRAMES/frame.png").string());
    }
    static Size sizeOf(const std::string &path)
    {
        const JpegInfo info = readJpegInfo(path);
        return {info.width, info.height};
    }

    testing::TempHome home;
};

TEST_F(ThumbnailTest, ShownSizeRemakesAThumbnailOfAnotherSizeAndAnUnknownSizeKeepsIt)
{
    const std::vector<std::string> made = ListActivePatterns(kFrames);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(sizeOf(made[0]), (Size{300, 201}));

    const Size screenBox{1920, 583};
    ASSERT_EQ(ListActivePatterns(kFrames, screenBox), made);
    EXPECT_EQ(sizeOf(made[0]), (Size{868, 583}));

    // Listing without a known size leaves the large thumbnail alone.
    ListActivePatterns(kFrames);
    EXPECT_EQ(sizeOf(made[0]), (Size{868, 583}));

    // A damaged thumbnail is drawn again.
    home.write("FRAMES/thumb/img1.jpg", "not a picture");
    ListActivePatterns(kFrames, screenBox);
    EXPECT_EQ(sizeOf(made[0]), (Size{868, 583}));
}

// The booth remakes a thumbnail of another size with the editor's drawing: the logo and
// the caption are on it, as on the editor's own.
TEST_F(ThumbnailTest, BoothThumbnailCarriesTheLogoAndTheCaption)
{
    Image logo = Image::rgba(40, 40);
    logo.fill(20, 40, 230, 255);
    fs::create_directories(home.file("patterns"));
    writePng(logo, home.file("patterns/logo.png").string());
    home.write("config.ini", "[options]\r\n[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nname=frame.png\r\nACTIVE=1\r\n"
                             "W=152\r\nH=102\r\nX1=10\r\nY1=10\r\nW1=132\r\nH1=82\r\nR1=0\r\n"
                             "LLOGO=logo.png\r\nLLX=0\r\nLLY=0\r\nLLW=38\r\nLLH=34\r\n"
                             "LTXT=MMMM\r\nLX=60\r\nLY=80\r\nLS=15\r\nLC=0\r\n");
    home.write("FRAMES/thumb/img1.jpg", ""); // an unreadable one, remade for the screen
    const std::vector<std::string> made = ListActivePatterns(kFrames, Size{1920, 583});
    ASSERT_EQ(made.size(), 1u);
    const Image thumb = readJpeg(made[0]);
    ASSERT_EQ(thumb.width(), 868);
    ASSERT_EQ(thumb.height(), 583);
    // The logo over the frame's top-left corner (38 x 34 mm of 152 x 102).
    const uint8_t *inLogo = thumb.pixel(100, 90);
    EXPECT_LT(inLogo[0], 60);
    EXPECT_GT(inLogo[2], 180);
    const uint8_t *outside = thumb.pixel(400, 250);
    EXPECT_GT(outside[0], 150);
    // The caption's black letters, from 80 mm in and 60 mm down, over the red frame.
    int dark = 0;
    for (int y = 340; y < 480; ++y)
        for (int x = 457; x < 860; ++x)
            dark += thumb.pixel(x, y)[0] < 60 && thumb.pixel(x, y)[2] < 60;
    EXPECT_GT(dark, 200);
}

// One drawing at the size asked for, whatever the page's resolution would give.
TEST_F(ThumbnailTest, DrawingIsMadeAtTheSizeAskedFor)
{
    const PatternEntry entry = PatternEntry::load(kFrames, 1);
    for (const Size size : {Size{952, 640}, Size{150, 100}, Size{300, 201}}) {
        const Image thumb = drawThumbnail(entry, Image(), size);
        EXPECT_EQ(thumb.width(), size.width);
        EXPECT_EQ(thumb.height(), size.height);
    }
}

} // namespace
} // namespace velano::imaging
