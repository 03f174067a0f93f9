/*
 * Builds a synthetic RGB test picture for the benchmarks: a smooth sine pattern per pixel plus
 * per-channel noise from a small xorshift generator, so the same seed and size always give the
 * same image.
 */
#pragma once

#include "image.h"

#include <cmath>
#include <cstdint>

namespace velano::bench {

// A photo-like picture: soft shapes and shading with fine grain, so that it compresses
// like a camera photo (about 10 MB at quality 95 for 6000 x 4000).
inline imaging::Image photoLike(int width, int height, uint32_t seed, int grain)
{
    imaging::Image image = imaging::Image::rgb(width, height);
    // Seed 0 gives state 1, so the generator does not start at zero, where a xorshift would stay
    // at zero.
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // One sine period spans the full width or height; the factors below give 3 or 4 waves across
    // and 2 to 4 down, chosen by the seed.
    const double fx = 6.2831853 / width, fy = 6.2831853 / height;
    for (int y = 0; y < height; ++y) {
        uint8_t *p = image.row(y);
        const double sy = std::sin(y * fy * (2 + seed % 3));
        for (int x = 0; x < width; ++x, p += 3) {
            const double sx = std::sin(x * fx * (3 + seed % 2));
            const uint32_t r = next();
            // sx * sy lies in [-1, 1], so base runs from 58 to 198.
            const int base = static_cast<int>(128 + 70 * sx * sy);
            // Each noise term spans about ±grain/2: with grain 20, byte 0 gives -10 and byte 255
            // gives +10.
            const int n0 = static_cast<int>(r & 0xff) * grain / 255 - grain / 2;
            const int n1 = static_cast<int>((r >> 8) & 0xff) * grain / 255 - grain / 2;
            const int n2 = static_cast<int>((r >> 16) & 0xff) * grain / 255 - grain / 2;
            // The first channel sits 40 above base, and the third is base inverted, so the
            // channels differ; clamp keeps the sums within a byte.
            p[0] = static_cast<uint8_t>(std::clamp(base + 40 + n0, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(base + n1, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(255 - base + n2, 0, 255));
        }
    }
    return image;
}

} // namespace velano::bench
