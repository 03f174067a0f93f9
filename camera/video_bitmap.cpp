/*
 * Serialises TCapturedBitmap frames into .bmp file bytes and writes them through
 * writeFileAtomically. The layout is a 14-byte file header, a 40-byte info header, three colour
 * masks for 16-bit frames, then the pixel rows unchanged. put16 and put32 write fields
 * little-endian.
 */
#include "video_bitmap.h"

#include "atomic_file.h"

#include <stdexcept>

namespace velano {
namespace {

void put16(std::string &out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

int TCapturedBitmap::stride() const
{
    const int bitsPerPixel = bitCount == 15 ? 16 : bitCount;
    // Rows round up to whole 32-bit words: 101 pixels at 24 bits is 2424 bits, which is 76 words
    // or 304 bytes.
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

void TCapturedBitmap::pixel(int x, int y, uint8_t &blue, uint8_t &green, uint8_t &red) const
{
    if (bitCount != 24 && bitCount != 32)
        throw std::runtime_error("pixel access needs a 24 or 32-bit bitmap");
    // y counts from the top while rows are stored bottom-up, hence height - 1 - y. at() throws on
    // an offset past the data.
    const size_t offset = static_cast<size_t>(height - 1 - y) * stride() + static_cast<size_t>(x) * (bitCount / 8);
    blue = bits.at(offset);
    green = bits.at(offset + 1);
    red = bits.at(offset + 2);
}

std::string bmpFileBytes(const TCapturedBitmap &bitmap)
{
    if (bitmap.width <= 0 || bitmap.height <= 0)
        throw std::runtime_error("empty bitmap");
    const size_t imageSize = static_cast<size_t>(bitmap.stride()) * bitmap.height;
    if (bitmap.bits.size() < imageSize)
        throw std::runtime_error("bitmap data shorter than its size");
    // Only 16-bit frames carry masks. 15-bit frames are written as 16 bits per pixel with BI_RGB,
    // which the BMP format reads as 5-5-5.
    const bool masks = bitmap.bitCount == 16;
    const uint32_t headerSize = 14 + 40 + (masks ? 12 : 0);
    std::string out;
    out.reserve(headerSize + imageSize);
    out += "BM";
    put32(out, static_cast<uint32_t>(headerSize + imageSize));
    put32(out, 0);
    put32(out, headerSize);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(bitmap.width));
    put32(out, static_cast<uint32_t>(bitmap.height)); // positive: bottom-up rows
    put16(out, 1);
    put16(out, bitmap.bitCount == 15 ? 16 : static_cast<uint32_t>(bitmap.bitCount));
    put32(out, masks ? 3 : 0); // BI_BITFIELDS for 5-6-5, else BI_RGB
    put32(out, static_cast<uint32_t>(imageSize));
    put32(out, 2835); // 72 dots per inch
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    if (masks) {
        put32(out, 0xF800);
        put32(out, 0x07E0);
        put32(out, 0x001F);
    }
    // Only imageSize bytes are written, even when bits holds more.
    out.append(reinterpret_cast<const char *>(bitmap.bits.data()), imageSize);
    return out;
}

void saveBmpFile(const TCapturedBitmap &bitmap, const std::filesystem::path &path)
{
    writeFileAtomically(path, bmpFileBytes(bitmap));
}

} // namespace velano
