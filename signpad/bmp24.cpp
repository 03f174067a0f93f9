/*
 * Writes a QImage as an uncompressed 24-bit BMP byte string. put16 and put32 write the 14-byte
 * file header and the 40-byte info header in little-endian order, and the pixel rows follow.
 */
#include "bmp24.h"

#include <QImage>

#include <cstdint>
#include <stdexcept>

namespace velano::signpad {
namespace {

void put16(std::string &out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelsPerMetre = 3780; // 96 dots per inch

} // namespace

std::string encodeBmp24(const QImage &image)
{
    if (image.isNull())
        throw std::invalid_argument("encodeBmp24: empty image");
    // RGB888 gives three bytes per pixel, in red, green, blue order, which is the layout the loop
    // below reads.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const uint32_t width = static_cast<uint32_t>(rgb.width());
    const uint32_t height = static_cast<uint32_t>(rgb.height());
    // Each row is padded to a multiple of four bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16,
    // so each row gets one zero byte.
    const uint32_t stride = (width * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * height;

    std::string out;
    out.reserve(kFileHeaderSize + kInfoHeaderSize + pixelBytes);
    out += "BM";
    put32(out, kFileHeaderSize + kInfoHeaderSize + pixelBytes);
    put32(out, 0);
    // The pixel data starts right after both headers, at byte 54.
    put32(out, kFileHeaderSize + kInfoHeaderSize);
    put32(out, kInfoHeaderSize);
    put32(out, width);
    put32(out, height); // positive: rows bottom-up
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // BI_RGB
    put32(out, pixelBytes);
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    put32(out, 0);
    put32(out, 0);

    // The last scan line is written first, because the positive height declares a bottom-up
    // bitmap.
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const uchar *row = rgb.constScanLine(y);
        for (uint32_t x = 0; x < width; ++x) {
            out += static_cast<char>(row[3 * x + 2]); // blue, green, red
            out += static_cast<char>(row[3 * x + 1]);
            out += static_cast<char>(row[3 * x]);
        }
        out.append(stride - width * 3, '\0');
    }
    return out;
}

} // namespace velano::signpad
