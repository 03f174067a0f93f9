// Uncompressed Windows bitmaps: what the web camera stores and the signature pad leaves.
#include "codecs.h"

#include "atomic_file.h"
#include "file_replace.h"

#include <cstring>
#include <fstream>

namespace velano::imaging {
namespace {

// Little-endian read. The top byte is widened to uint32_t before the 24-bit shift, so a byte of
// 0x80 or more is not shifted into int's sign bit.
uint32_t le32(const unsigned char *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Appends v as four little-endian bytes: 54 becomes 0x36 0x00 0x00 0x00.
void put32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put16(std::string &out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

} // namespace

// Header fields sit at fixed offsets: 10 is the pixel data offset, 14 the info header size, 18 the
// width, 22 the height, 28 the bits per pixel and 30 the compression. The 54-byte minimum is the
// 14-byte file header plus the 40-byte info header.
Image readBmp(const std::string &path)
{
    std::string bytes;
    try {
        bytes = readFileBytes(path);
    } catch (const std::exception &error) {
        throw ImageError(std::string("cannot open ") + path + ": " + error.what());
    }
    const auto fail = [&](const std::string &why) { return ImageError("cannot read bitmap " + path + ": " + why); };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        throw fail("not a Windows bitmap");
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const uint32_t offset = le32(p + 10);
    const uint32_t headerSize = le32(p + 14);
    if (headerSize < 40)
        throw fail("unsupported header");
    const int32_t width = static_cast<int32_t>(le32(p + 18));
    const int32_t rawHeight = static_cast<int32_t>(le32(p + 22));
    const uint16_t bits = le16(p + 28);
    const uint32_t compression = le32(p + 30);
    if ((bits != 24 && bits != 32) || compression != 0)
        throw fail("only uncompressed 24-bit and 32-bit bitmaps are supported");
    // A negative height means rows are stored top to bottom. The height is widened to long long
    // before negating, so INT32_MIN cannot overflow.
    const bool topDown = rawHeight < 0;
    const long long height = topDown ? -static_cast<long long>(rawHeight) : rawHeight;
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000)
        throw fail("invalid size");
    checkPixelBudget(width, height, path);
    const size_t bytesPerPixel = bits / 8;
    // Rows are padded to a multiple of 4 bytes: a 5-pixel row at 24 bits has 15 bytes and takes
    // 16.
    const size_t rowSize = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t(3);
    // The offset is checked first so the subtraction cannot wrap. Dividing the remaining bytes by
    // rowSize, rather than multiplying rowSize by height, avoids overflow.
    if (offset > bytes.size() || (bytes.size() - offset) / rowSize < static_cast<size_t>(height))
        throw fail("file is truncated");
    Image image = Image::uninitialized(width, static_cast<int>(height), 3);
    for (int y = 0; y < image.height(); ++y) {
        // Bottom-up files store the picture's last row first.
        const int fileRow = topDown ? y : image.height() - 1 - y;
        const unsigned char *s = p + offset + fileRow * rowSize;
        uint8_t *d = image.row(y);
        for (int x = 0; x < width; ++x, s += bytesPerPixel, d += 3) {
            // The file holds blue, green, red; they are swapped to RGB. With 32 bits, the stride
            // steps over the fourth byte.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return image;
}

void writeBmp(const Image &image, const std::string &path)
{
    if (image.empty())
        throw ImageError("cannot write an empty picture as bitmap");
    // Always written as 24-bit bottom-up with a positive height. Stepping by channels() lets an
    // RGBA picture drop its alpha.
    const size_t rowSize = (static_cast<size_t>(image.width()) * 3 + 3) & ~size_t(3);
    const size_t pixelBytes = rowSize * image.height();
    std::string out;
    out.reserve(54 + pixelBytes);
    out += "BM";
    // The total file size is the 54-byte header plus the padded pixel rows, followed by the pixel
    // offset 54 and the info header size 40.
    put32(out, static_cast<uint32_t>(54 + pixelBytes));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, image.width());
    put32(out, image.height());
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(pixelBytes));
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = image.height() - 1; y >= 0; --y) {
        const uint8_t *s = image.row(y);
        for (int x = 0; x < image.width(); ++x, s += image.channels()) {
            out.push_back(static_cast<char>(s[2]));
            out.push_back(static_cast<char>(s[1]));
            out.push_back(static_cast<char>(s[0]));
        }
        // Each row is zero-padded up to rowSize.
        out.append(rowSize - static_cast<size_t>(image.width()) * 3, '\0');
    }
    replaceFile(path, out);
}

Image loadPicture(const std::string &path)
{
    // Zeroed, so a file shorter than 8 bytes is compared against zeros, not leftover bytes.
    unsigned char head[8] = {0};
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw ImageError("cannot open " + path);
        in.read(reinterpret_cast<char *>(head), sizeof head);
    }
    if (head[0] == 0xff && head[1] == 0xd8)
        return readJpeg(path);
    if (head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G')
        return readPng(path);
    if (head[0] == 'B' && head[1] == 'M')
        return readBmp(path);
    if (head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8')
        return readGif(path);
    throw ImageError("cannot read " + path + ": unknown picture format");
}

} // namespace velano::imaging
