// The grabbed frame written as a Windows bitmap file.
#include "video_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velano {
namespace {

// Copies four bytes at the offset into an integer in host byte order, which matches the
// little-endian BMP header fields on a little-endian host; the offset plus four must stay within
// the string.
uint32_t at32(const std::string &bytes, size_t offset)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

TEST(CapturedBitmap, TwentyFourBitFileHasPaddedBottomUpRows)
{
    TCapturedBitmap bitmap;
    bitmap.width = 3;
    bitmap.height = 2;
    bitmap.bitCount = 24;
    ASSERT_EQ(bitmap.stride(), 12); // 9 bytes of pixels padded to 12
    // Twelve bytes per row times two rows gives the 24 bytes the bitmap needs.
    bitmap.bits.assign(24, 0);
    bitmap.bits[12] = 0x11; // first pixel of the top row (stored last)
    bitmap.bits[13] = 0x22;
    bitmap.bits[14] = 0x33;
    uint8_t b, g, r;
    // Row 0 is the top row, which bottom-up storage puts second, so pixel(0, 0) reads bits[12..14]
    // as blue, green and red in that order.
    bitmap.pixel(0, 0, b, g, r);
    EXPECT_EQ(b, 0x11);
    EXPECT_EQ(r, 0x33);

    const std::string file = bmpFileBytes(bitmap);
    ASSERT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    // The file size is the 54-byte header plus the 24 pixel bytes: 54 + 24 = 78.
    EXPECT_EQ(at32(file, 2), 78u);
    // The pixels start after the 14-byte file header and the 40-byte info header, which is checked
    // next.
    EXPECT_EQ(at32(file, 10), 54u);
    EXPECT_EQ(at32(file, 14), 40u);
    EXPECT_EQ(at32(file, 18), 3u);
    EXPECT_EQ(at32(file, 22), 2u);
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(at32(file, 30), 0u);
    // Pixel bytes are copied unchanged, so the top row's first pixel is still 12 bytes into the
    // pixel data.
    EXPECT_EQ(static_cast<uint8_t>(file[54 + 12]), 0x11);
}

TEST(CapturedBitmap, SixteenBitFileCarriesItsMasks)
{
    TCapturedBitmap bitmap;
    bitmap.width = 1;
    bitmap.height = 1;
    bitmap.bitCount = 16;
    bitmap.bits.assign(4, 0);
    const std::string file = bmpFileBytes(bitmap);
    // A 16-bit file puts three 4-byte colour masks after the headers, so the pixels start at 54 +
    // 12 = 66.
    EXPECT_EQ(at32(file, 10), 66u);
    // Compression 3 is the bitfields mode, and it says the masks follow the header.
    EXPECT_EQ(at32(file, 30), 3u);
    // The first mask is red in the 5-6-5 layout.
    EXPECT_EQ(at32(file, 54), 0xF800u);
}

TEST(CapturedBitmap, ShortOrEmptyDataIsRefused)
{
    TCapturedBitmap bitmap;
    // A default bitmap has no size and no bytes, so it is refused.
    EXPECT_THROW(bmpFileBytes(bitmap), std::runtime_error);
    bitmap.width = 4;
    bitmap.height = 4;
    // Ten bytes are fewer than four rows need.
    bitmap.bits.assign(10, 0);
    EXPECT_THROW(bmpFileBytes(bitmap), std::runtime_error);
}

} // namespace
} // namespace velano
