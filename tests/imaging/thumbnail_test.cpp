// The booth's pattern thumbnails: sized for the box the pattern page shows them in, and
// remade when the screen asks for another size.
#include "codecs.h"
#include "image.h"
#include "pattern_library.h"
#include "support/temp_home.h"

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

} // namespace
} // namespace velano::imaging
