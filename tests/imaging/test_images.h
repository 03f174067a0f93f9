/*
 * Helpers that build test inputs: a raw PNG chunk for hand-made files and a smooth test picture.
 * They also give the largest and the mean byte difference between two pictures of the same shape.
 */
#pragma once

#include "image.h"

#include <cstdint>
#include <string>

#include <zlib.h>

namespace velano::imaging::test {

// One PNG chunk: length, type, data and CRC.
inline std::string pngChunk(const std::string &type, const std::string &data)
{
    std::string out;
    const uint32_t length = static_cast<uint32_t>(data.size());
    // The length is written big-endian, and the CRC covers the type and data but not the length,
    // as PNG requires.
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    const std::string body = type + data;
    out += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size()));
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<char>((crc >> (8 * i)) & 0xff));
    return out;
}

// A smooth, photo-like picture (gradients and a disc) that survives JPEG well.
inline Image gradient(int width, int height, int channels = 3)
{
    Image image(width, height, channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = image.pixel(x, y);
            const int dx = x - width / 2, dy = y - height / 2;
            // Blue is 200 inside a disc of radius width / 4 around the centre and 40 outside it.
            const bool disc = dx * dx + dy * dy < (width * width) / 16;
            // Red ramps from 0 to 255 across and green from 0 to 255 down. The guard avoids
            // dividing by zero for a width or height of 1.
            p[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = disc ? 200 : 40;
            // (x + y) over (width + height) stays below 1, so alpha never reaches 255.
            if (channels == 4)
                p[3] = static_cast<uint8_t>((x + y) * 255 / (width + height));
        }
    return image;
}

inline double maxDifference(const Image &a, const Image &b)
{
    int worst = 0;
    // Both pictures are read with a's row layout, so they must match in size and channels.
    for (int y = 0; y < a.height(); ++y)
        for (size_t i = 0; i < a.rowBytes(); ++i)
            worst = std::max(worst, std::abs(a.row(y)[i] - b.row(y)[i]));
    return worst;
}

inline double meanDifference(const Image &a, const Image &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (size_t i = 0; i < a.rowBytes(); ++i)
            sum += std::abs(a.row(y)[i] - b.row(y)[i]);
    return sum / (static_cast<double>(a.height()) * a.rowBytes());
}

} // namespace velano::imaging::test
