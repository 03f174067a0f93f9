#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velano {

// A grabbed frame as a Windows device-independent bitmap: rows bottom-up, each padded to
// four bytes, pixels in blue-green-red order (24 and 32 bits) or as 5-5-5 / 5-6-5 words.
struct TCapturedBitmap {
    int width = 0;
    int height = 0;
    int bitCount = 24; // 15, 16, 24 or 32
    std::vector<uint8_t> bits;

    int stride() const;
    bool empty() const { return width <= 0 || height <= 0 || bits.empty(); }
    // Blue, green, red of a pixel (x from the left, y from the top); 24 and 32 bits only.
    void pixel(int x, int y, uint8_t &blue, uint8_t &green, uint8_t &red) const;
};

// The bitmap as the bytes of a ".bmp" file (a 16-bit 5-6-5 bitmap carries its bit masks).
std::string bmpFileBytes(const TCapturedBitmap &bitmap);
// Writes the file safely (temporary file, then rename); throws std::runtime_error.
void saveBmpFile(const TCapturedBitmap &bitmap, const std::filesystem::path &path);

} // namespace velano
