/*
 * Unit tests for the imaging operations: cover and contain sizing, Lanczos resampling,
 * quarter-turn and sheared rotation, mirroring, the chroma-key opacity table and per-pixel keying,
 * keying whole pictures to PNG or onto a colour, and drawing with blending and key-colour
 * transparency. Most tests build small pictures in memory. The colour flattening test instead goes
 * through BMP files in the gtest temp folder.
 */
#include "chroma_key.h"
#include "codecs.h"
#include "draw.h"
#include "resample.h"
#include "rotate.h"

#include "test_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velano::imaging {
namespace {

TEST(Sizes, CoverAndContain)
{
    // Cover scales by the larger ratio: max(600/3000, 900/2000) = 0.45 gives 1350 x 900, which
    // fills the box and overhangs it in width.
    EXPECT_EQ(CoverSize(3000, 2000, 600, 900), (Size{1350, 900}));
    EXPECT_EQ(CoverSize(2000, 3000, 900, 600), (Size{900, 1350}));
    // max(1795/6000, 1204/4000) = 0.301, so 6000 x 0.301 gives 1806, wider than the page's 1795.
    EXPECT_EQ(CoverSize(6000, 4000, 1795, 1204), (Size{1806, 1204}));
    // Contain scales by the smaller ratio: min(0.2, 0.45) = 0.2 gives 600 x 400, inside the box.
    EXPECT_EQ(ContainSize(3000, 2000, 600, 900), (Size{600, 400}));
    EXPECT_EQ(ContainSize(2000, 3000, 900, 600), (Size{400, 600}));
    EXPECT_EQ(ContainSize(0, 0, 300, 200), (Size{200, 200})); // sides of 0 count as 10
}

TEST(Lanczos, KeepsFlatColourAndScalesTheWindow)
{
    Image flat = Image::rgb(301, 199);
    flat.fill(12, 200, 99);
    const Image small = resizeLanczos(flat, 97, 41);
    ASSERT_EQ(small.width(), 97);
    ASSERT_EQ(small.height(), 41);
    // A flat picture must come out exactly flat, with every green value still 200 and no ringing
    // at the edges.
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            ASSERT_EQ(small.pixel(x, y)[1], 200);

    // A window of the scaled picture equals the same part of the whole scaled picture.
    const Image source = test::gradient(400, 300);
    const Image whole = resizeLanczos(source, 200, 150);
    // The window is the 50 x 60 part at (30, 20) of the picture scaled to 200 x 150, compared
    // below with a tolerance of one level.
    const Image part = resizeLanczos(source, ScaleWindow{200, 150, 30, 20, 50, 60});
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 50; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(part.pixel(x, y)[c], whole.pixel(x + 30, y + 20)[c], 1);
}

TEST(ResizePng, StretchesEveryChannelIncludingAlpha)
{
    Image picture = Image::rgba(4, 3);
    picture.fill(10, 20, 30, 128);
    // The bottom-right pixel of the 9 x 7 result must still carry the flat colour and alpha 128,
    // so alpha is resampled like the colour channels.
    const Image bigger = ResizePng(picture, 9, 7);
    EXPECT_EQ(bigger.width(), 9);
    EXPECT_EQ(bigger.height(), 7);
    EXPECT_EQ(bigger.channels(), 4);
    const uint8_t *p = bigger.pixel(8, 6);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[3], 128);
}

// A light grey picture whose only red pixel is the top-right corner, so each turn or mirror can be
// followed by where that pixel lands.
Image marked(int width, int height)
{
    Image image = Image::rgb(width, height);
    image.fill(200, 200, 200);
    image.pixel(width - 1, 0)[0] = 255; // top-right corner marked red
    image.pixel(width - 1, 0)[1] = 0;
    image.pixel(width - 1, 0)[2] = 0;
    return image;
}

bool isRed(const uint8_t *p)
{
    return p[0] == 255 && p[1] == 0 && p[2] == 0;
}

TEST(RotateBitmap, QuarterTurnsMovePixelsExactly)
{
    Image ccw = marked(5, 3);
    // A positive 90 turns counter-clockwise: the 5 x 3 picture becomes 3 x 5 and the corner at (4,
    // 0) lands at (0, 0).
    ASSERT_TRUE(RotateBitmap(ccw, 90));
    ASSERT_EQ(ccw.width(), 3);
    ASSERT_EQ(ccw.height(), 5);
    EXPECT_TRUE(isRed(ccw.pixel(0, 0))); // top-right went to top-left

    Image cw = marked(5, 3);
    RotateBitmap(cw, -90);
    EXPECT_TRUE(isRed(cw.pixel(2, 4))); // top-right went to bottom-right

    Image threeQuarters = marked(5, 3);
    // A turn of 270 must equal -90 pixel for pixel, and 360 must leave the picture unchanged.
    RotateBitmap(threeQuarters, 270); // three turns counter-clockwise: one clockwise
    EXPECT_EQ(threeQuarters, cw);

    Image full = marked(5, 3);
    RotateBitmap(full, 360);
    EXPECT_EQ(full, marked(5, 3));

    Image half = marked(5, 3);
    RotateBitmap(half, 180);
    // A half turn sends the top-right (4, 0) to the bottom-left (0, 2).
    EXPECT_TRUE(isRed(half.pixel(0, 2)));
}

TEST(RotateBitmap, ShearsTurnCounterClockwiseWithKeyColouredCorners)
{
    Image image = Image::rgb(200, 100);
    image.fill(100, 100, 100);
    for (int y = 40; y < 60; ++y)
        for (int x = 180; x < 200; ++x) {
            uint8_t *p = image.pixel(x, y);
            p[0] = 250;
            p[1] = p[2] = 0;
        }
    // An angle that is not a quarter turn grows the picture to its bounding box: 200 cos 30 + 100
    // sin 30, about 223 wide, and 200 sin 30 + 100 cos 30, about 187 high, within 2.5 pixels.
    ASSERT_TRUE(RotateBitmap(image, 30));
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    EXPECT_NEAR(image.width(), 200 * c + 100 * s, 2.5);
    EXPECT_NEAR(image.height(), 200 * s + 100 * c, 2.5);
    // Corners are key colour, the middle keeps the picture's colour exactly.
    const uint8_t *corner = image.pixel(0, 0);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[2], 0);
    const uint8_t *middle = image.pixel(image.width() / 2, image.height() / 2);
    EXPECT_EQ(middle[0], 100);
    EXPECT_EQ(middle[1], 100);
    // The red mark on the right edge went up: a counter-clockwise turn.
    double sumY = 0, count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y)[0] > 200 && image.pixel(x, y)[1] < 50) {
                sumY += y;
                ++count;
            }
    ASSERT_GT(count, 100);
    // The red block's centre sits about 90 pixels right of the picture's centre, so a 30 degree
    // counter-clockwise turn lifts it by 90 sin 30 = 45 pixels.
    EXPECT_NEAR(sumY / count, image.height() / 2.0 - 90 * s, 3);
}

TEST(RotateBitmap, OnlyTurns24BitPictures)
{
    Image rgba = Image::rgba(4, 2);
    // A four-channel picture is refused and keeps its size.
    EXPECT_FALSE(RotateBitmap(rgba, 30));
    EXPECT_EQ(rgba.width(), 4);
}

TEST(MirrorBitmap, MirrorsAndRestores)
{
    const Image original = marked(5, 3);
    Image image = original;
    // With true the picture flips left to right and the red corner moves to (0, 0). Flipping again
    // restores it. With false it flips top to bottom, sending (4, 0) to (4, 2).
    ASSERT_TRUE(MirrorBitmap(image, true));
    EXPECT_TRUE(isRed(image.pixel(0, 0)));
    MirrorBitmap(image, true);
    EXPECT_EQ(image, original);
    MirrorBitmap(image, false);
    EXPECT_TRUE(isRed(image.pixel(4, 2)));
    Image rgba = Image::rgba(3, 3);
    const Image before = rgba;
    // RGBA pictures are refused and stay byte for byte unchanged.
    EXPECT_FALSE(MirrorBitmap(rgba, true));
    EXPECT_EQ(rgba, before);
}

TEST(RotatePng, TurnsClockwiseIntoItsBoundingBox)
{
    Image picture = Image::rgba(4, 2);
    picture.fill(50, 60, 70, 255);
    uint8_t *mark = picture.pixel(3, 0);
    mark[0] = 255;
    mark[1] = mark[2] = 0;
    // RotatePng turns clockwise, the opposite sense of RotateBitmap: the red pixel at (3, 0) goes
    // to (1, 3).
    const Image turned = RotatePng(picture, 90);
    ASSERT_EQ(turned.width(), 2);
    ASSERT_EQ(turned.height(), 4);
    // Clockwise on screen: the top-right corner goes to the bottom-right.
    EXPECT_EQ(turned.pixel(1, 3)[0], 255);
    EXPECT_EQ(turned.pixel(0, 0)[0], 50);
    const Image diagonal = RotatePng(picture, 45);
    // At 45 degrees the bounding box is (4 + 2) x sqrt(0.5), about 4.24, so 5 pixels; subtracting
    // 1e-9 keeps a result that is whole apart from rounding from being raised by one.
    EXPECT_EQ(diagonal.width(), static_cast<int>(std::ceil(6 * std::sqrt(0.5) - 1e-9)));
    EXPECT_EQ(diagonal.pixel(0, 0)[3], 0); // uncovered: transparent
}

TEST(OpacityTable, DefaultRamp)
{
    // Indices run from 0 to 1020, the key value g plus 510. Below 530 a pixel stays opaque and
    // from 600 up it is fully transparent. In between, alpha falls from 251 at 530 through 123 at
    // 565.
    const OpacityTable table = BuildOpacityTable(530, 600);
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[529], 255);
    EXPECT_EQ(table[530], 251);
    EXPECT_EQ(table[565], 123);
    EXPECT_EQ(table[600], 0);
    EXPECT_EQ(table[1020], 0);
}

TEST(OpacityTable, LowAtOrAboveUppIsAHardThreshold)
{
    // When low is at or above upp the test expects a hard step at low: opaque at low - 1,
    // transparent at low and at the top index.
    for (const auto &[low, upp] : {std::pair{560, 560}, std::pair{580, 540}}) {
        const OpacityTable table = BuildOpacityTable(low, upp);
        EXPECT_EQ(table[low - 1], 255);
        EXPECT_EQ(table[low], 0);
        EXPECT_EQ(table[1020], 0);
    }
}

struct KeyCase {
    const char *name;
    uint8_t in[3];
    uint8_t alpha;
    uint8_t green;
};

// Lets gtest print each parameter by its name instead of as a byte dump.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeyPixelTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyPixelTest, MatchesTheWorkedNumbers)
{
    const KeyCase c = GetParam();
    uint8_t p[4] = {c.in[0], c.in[1], c.in[2], 255};
    // PureGreen: g = 2 x 255 = 510, index 1020, so alpha is 0 and green is 255 - 255 x 120 x 255 /
    // 65025 = 135. JustOpaque: g = 18, index 528, just under 530, so alpha stays 255 and green is
    // unchanged.
    keyPixel(p, BuildOpacityTable(530, 600), 120);
    EXPECT_EQ(p[0], c.in[0]); // red and blue are never changed
    EXPECT_EQ(p[2], c.in[2]);
    EXPECT_EQ(p[3], c.alpha);
    EXPECT_EQ(p[1], c.green);
}

// g = 2G - R - B; g = 55 is index 565: alpha 123, green Trunc(G - 132 * 120 * G / 65025).
INSTANTIATE_TEST_SUITE_P(Pixels, KeyPixelTest,
                         ::testing::Values(KeyCase{"PureGreen", {0, 255, 0}, 0, 135},
                                           KeyCase{"Grey", {128, 128, 128}, 255, 128},
                                           KeyCase{"G55", {100, 155, 155}, 123, 117},
                                           KeyCase{"JustOpaque", {100, 109, 100}, 255, 109}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ChromaKey, ToPngCutsAndKeys)
{
    Image source = Image::rgb(4, 2);
    source.fill(0, 255, 0);
    source.pixel(1, 0)[0] = 128;
    source.pixel(1, 0)[1] = 128;
    source.pixel(1, 0)[2] = 128;
    // Keys the 2 x 3 window starting at column 1, row 0. Its first pixel is the grey one and the
    // rest of row 0 is green. Row 2 lies below the two-row source.
    const Image keyed = ChromaKeyToPng(source, 1, 0, 2, 3, 600, 530, 120);
    ASSERT_EQ(keyed.width(), 2);
    ASSERT_EQ(keyed.height(), 3);
    EXPECT_EQ(keyed.pixel(0, 0)[3], 255); // the grey pixel
    EXPECT_EQ(keyed.pixel(1, 0)[3], 0);   // green
    EXPECT_EQ(keyed.pixel(0, 2)[3], 0);   // outside the source
}

TEST(ChromaKey, FlatteningAPhotoWithoutGreenChangesNothing)
{
    const std::string dir = testing::TempDir();
    Image photo = Image::rgb(20, 10);
    photo.fill(200, 100, 90);
    writeBmp(photo, dir + "/photo.bmp");
    Image target;
    // Keys the BMP onto white; with no green in the photo, every pixel must come back as it was.
    ChromaKeyToColour(dir + "/photo.bmp", target, 0xffffff, 600, 530, 120);
    EXPECT_EQ(target, photo);

    Image green = Image::rgb(6, 6);
    green.fill(0, 255, 0);
    writeBmp(green, dir + "/green.bmp");
    // The colour's low byte is red, so 0x00ffff comes out as 255, 255, 0 where the green was keyed
    // away.
    ChromaKeyToColour(dir + "/green.bmp", target, 0x00ffff, 600, 530, 120); // yellow
    EXPECT_EQ(target.pixel(3, 3)[0], 255);
    EXPECT_EQ(target.pixel(3, 3)[1], 255);
    EXPECT_EQ(target.pixel(3, 3)[2], 0);

    // A file that does not exist throws ImageError.
    EXPECT_THROW(ChromaKeyToColour(dir + "/none.jpg", target, 0, 600, 530, 120), ImageError);
}

TEST(Drawing, BlendingAndKeyColourTransparency)
{
    Image page = Image::rgb(4, 1);
    page.fill(0, 0, 0);
    Image over = Image::rgba(2, 1);
    over.fill(255, 255, 255, 255);
    over.pixel(1, 0)[3] = 0;
    // At x = -1 the opaque white pixel falls off the page, and only the transparent one lands on
    // (0, 0), which stays black.
    blendOver(page, over, -1, 0); // clipped on the left
    EXPECT_EQ(page.pixel(0, 0)[0], 0);

    Image layer = Image::rgb(3, 1);
    layer.fill(0, 255, 0);
    layer.pixel(1, 0)[0] = 9;
    // Pure green pixels of the layer count as key colour and are skipped, so page (1, 0) keeps its
    // black, while the pixel with red 9 is copied to (2, 0).
    copyKeyed(page, layer, 1, 0);
    EXPECT_EQ(page.pixel(1, 0)[1], 0);
    EXPECT_EQ(page.pixel(2, 0)[0], 9);

    Image background = Image::rgb(2, 1);
    background.fill(3, 254, 1);
    // A colour next to the key, (3, 254, 1), is pushed away from it: red and blue both become 5.
    moveNearKey(background);
    EXPECT_EQ(background.pixel(0, 0)[0], 5);
    EXPECT_EQ(background.pixel(0, 0)[2], 5);
}

} // namespace
} // namespace velano::imaging
