/*
 * Checks that a JPEG encoded in horizontal stripes decodes to exactly the same pixels as one
 * encoded in a single pass, over several page sizes and stripe counts. Each case writes both files
 * to the temporary folder at quality 95, reads them back and compares them row by row.
 */
#include "jpeg_stripes.h"

#include "codecs.h"
#include "file_replace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace velano::imaging {
namespace {
namespace fs = std::filesystem;

// A picture with detail everywhere, so every MCU row codes differently.
Image pattern(int width, int height)
{
    Image image = Image::rgb(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = image.pixel(x, y);
            // Each channel mixes x and y differently and wraps modulo 256 through the cast, so
            // neighbouring rows and columns never repeat one another.
            p[0] = static_cast<uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<uint8_t>((x ^ y) * 5);
            p[2] = static_cast<uint8_t>(y * 11 - x);
        }
    return image;
}

struct StripeCase {
    const char *name;
    int width, height, stripes;
};

class JpegStripes : public ::testing::TestWithParam<StripeCase> {};

// Decoded, the striped stream gives exactly the pixels of the stream encoded in one piece;
// the reader fails on any damaged restart marker or data.
TEST_P(JpegStripes, DecodesToThePixelsOfAnEncodeInOnePiece)
{
    const StripeCase c = GetParam();
    const Image picture = pattern(c.width, c.height);
    const fs::path folder = fs::temp_directory_path();
    // The case name goes into both file names, so each case writes its own pair of files.
    const std::string striped = (folder / ("velano-stripes-" + std::string(c.name) + ".jpg")).string();
    const std::string whole = (folder / ("velano-whole-" + std::string(c.name) + ".jpg")).string();
    replaceFile(striped, encodeJpegInStripes(picture, 95, c.stripes));
    writeJpeg(picture, whole, 95);
    const Image a = readJpeg(striped), b = readJpeg(whole);
    // Both files are removed before any assertion, because a failing ASSERT returns at once and
    // would leave them behind.
    fs::remove(striped);
    fs::remove(whole);
    ASSERT_EQ(a.width(), c.width);
    ASSERT_EQ(a.height(), c.height);
    // Compares width * 3 bytes per row, the RGB pixels, and reports the first row that differs.
    for (int y = 0; y < c.height; ++y)
        ASSERT_EQ(std::memcmp(a.row(y), b.row(y), static_cast<size_t>(c.width) * 3), 0) << "row " << y;
}

// Case names also become the test names, so they must stay valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Pages, JpegStripes,
                         ::testing::Values(StripeCase{"PrintPageInTwo", 1795, 1204, 2},
                                           StripeCase{"RaggedLastRowInThree", 1001, 1000, 3},
                                           StripeCase{"NineStripesCrossTheMarkerCount", 640, 1400, 9},
                                           StripeCase{"TooLowForStripes", 300, 100, 4},
                                           StripeCase{"OneStripe", 500, 400, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velano::imaging
