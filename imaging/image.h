#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace velano::imaging {

// Errors of the imaging library: unreadable or corrupt pictures, unsupported formats.
struct ImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An 8-bit picture in memory: 3 channels (red, green, blue) or 4 (plus alpha, straight,
// not premultiplied), rows top first, `stride` bytes apart.
class Image {
public:
    Image() = default;
    Image(int width, int height, int channels);

    static Image rgb(int width, int height) { return Image(width, height, 3); }
    static Image rgba(int width, int height) { return Image(width, height, 4); }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int channels() const { return m_channels; }
    bool hasAlpha() const { return m_channels == 4; }
    bool empty() const { return m_width == 0 || m_height == 0; }
    size_t stride() const { return m_stride; }
    size_t rowBytes() const { return static_cast<size_t>(m_width) * m_channels; }

    uint8_t *row(int y) { return m_data.data() + y * m_stride; }
    const uint8_t *row(int y) const { return m_data.data() + y * m_stride; }
    uint8_t *pixel(int x, int y) { return row(y) + static_cast<size_t>(x) * m_channels; }
    const uint8_t *pixel(int x, int y) const { return row(y) + static_cast<size_t>(x) * m_channels; }
    uint8_t *data() { return m_data.data(); }
    const uint8_t *data() const { return m_data.data(); }

    // Every pixel set to the colour (alpha as given for 4-channel images).
    void fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

    bool operator==(const Image &other) const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_channels = 3;
    size_t m_stride = 0;
    std::vector<uint8_t> m_data;
};

// The same picture with or without an alpha channel (added opaque, or dropped).
Image toRgb(const Image &image);
Image toRgba(const Image &image);

} // namespace velano::imaging
