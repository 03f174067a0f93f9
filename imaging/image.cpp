#include "image.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace velano::imaging {

namespace {
constexpr int kMaxSide = 65535;
}

Image::Image(int width, int height, int channels)
    : m_width(width), m_height(height), m_channels(channels)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || (channels != 3 && channels != 4))
        throw ImageError("invalid picture size " + std::to_string(width) + "x" + std::to_string(height));
    m_stride = static_cast<size_t>(width) * channels;
    m_data.assign(m_stride * height, 0);
}

void Image::fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (empty())
        return;
    const uint8_t colour[4] = {r, g, b, a};
    uint8_t *first = row(0);
    for (int x = 0; x < m_width; ++x)
        std::memcpy(first + static_cast<size_t>(x) * m_channels, colour, m_channels);
    for (int y = 1; y < m_height; ++y)
        std::memcpy(row(y), first, rowBytes());
}

bool Image::operator==(const Image &other) const
{
    if (m_width != other.m_width || m_height != other.m_height || m_channels != other.m_channels)
        return false;
    for (int y = 0; y < m_height; ++y)
        if (std::memcmp(row(y), other.row(y), rowBytes()) != 0)
            return false;
    return true;
}

Image toRgb(const Image &image)
{
    if (!image.hasAlpha())
        return image;
    Image out = Image::rgb(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t *s = image.row(y);
        uint8_t *d = out.row(y);
        for (int x = 0; x < image.width(); ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return out;
}

Image toRgba(const Image &image)
{
    if (image.hasAlpha())
        return image;
    Image out = Image::rgba(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t *s = image.row(y);
        uint8_t *d = out.row(y);
        for (int x = 0; x < image.width(); ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
        }
    }
    return out;
}

} // namespace velano::imaging
