/*
 * Renders a synthetic landscape row by row and compresses it to an in-memory JPEG with libjpeg.
 * makePhotoLikeJpeg derives six coloured discs from the seed. For each scanline, fillRow paints
 * sky or ground, blends the discs over it and adds per-pixel noise, and the row is written at
 * once, so only one row of pixels exists at a time. A libjpeg error jumps back via longjmp to the
 * setjmp in makePhotoLikeJpeg, which destroys the encoder, frees the buffer and throws.
 */
#include "sim_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velano::eds::detail {
namespace {

// base must stay the first member, because onError casts libjpeg's error pointer back to the whole
// ErrorManager.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, errors->message);
    // libjpeg's error_exit must not return. longjmp goes back to the setjmp in makePhotoLikeJpeg,
    // with the formatted text kept in message.
    std::longjmp(errors->jump, 1);
}

// Cheap per-pixel noise that needs no state.
inline unsigned hash(unsigned x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

struct Blob {
    float cx, cy, r;
    unsigned char rgb[3];
};

void fillRow(std::vector<unsigned char> &row, int y, int width, int height, unsigned seed,
             const std::vector<Blob> &blobs)
{
    const float fy = static_cast<float>(y) / static_cast<float>(height);
    const float horizon = 0.55f;
    for (int x = 0; x < width; ++x) {
        const float fx = static_cast<float>(x) / static_cast<float>(width);
        float r, g, b;
        if (fy < horizon) { // sky: light at the horizon
            const float t = fy / horizon;
            r = 90 + 110 * t;
            g = 140 + 80 * t;
            b = 220 + 20 * t;
        } else { // ground: greens and browns with slow waves
            const float t = (fy - horizon) / (1 - horizon);
            const float wave = 20 * std::sin(fx * 23.0f + fy * 7.0f);
            r = 80 + 50 * t + wave;
            g = 110 + 20 * t - wave * 0.5f;
            b = 50 + 10 * t;
        }
        for (const Blob &blob : blobs) {
            // dy is scaled by height/width so both distances are in width units and the discs stay
            // round on non-square pictures.
            const float dx = fx - blob.cx, dy = (fy - blob.cy) * static_cast<float>(height) / static_cast<float>(width);
            const float d = std::sqrt(dx * dx + dy * dy) / blob.r;
            if (d < 1) {
                const float w = 1 - d * d; // soft edge, lit from the top left
                // shade is 0.75 at a disc's centre and grows toward the upper left, where -dx-dy
                // is positive, up to about 1.10 at the rim.
                const float shade = 0.75f + 0.25f * (-dx - dy) / blob.r;
                r = r * (1 - w) + blob.rgb[0] * shade * w;
                g = g * (1 - w) + blob.rgb[1] * shade * w;
                b = b * (1 - w) + blob.rgb[2] * shade * w;
            }
        }
        const unsigned n = hash(static_cast<unsigned>(y) * 73856093U ^ static_cast<unsigned>(x) * 19349663U ^ seed);
        // n & 15 is 0 to 15, so the noise runs from -8 to +7. The same value is added to all three
        // channels before clamping.
        const float noise = static_cast<float>(static_cast<int>(n & 15) - 8);
        row[3 * x] = static_cast<unsigned char>(std::clamp(r + noise, 0.0f, 255.0f));
        row[3 * x + 1] = static_cast<unsigned char>(std::clamp(g + noise, 0.0f, 255.0f));
        row[3 * x + 2] = static_cast<unsigned char>(std::clamp(b + noise, 0.0f, 255.0f));
    }
}

} // namespace

std::string makePhotoLikeJpeg(int width, int height, unsigned seed, int quality)
{
    // Bad sizes throw before any libjpeg state exists, so nothing needs freeing.
    if (width <= 0 || height <= 0 || width > 65500 || height > 65500)
        throw std::runtime_error("simulated picture size out of range");

    std::vector<Blob> blobs;
    for (unsigned i = 0; i < 6; ++i) {
        // Each disc takes its own hash. x comes from the low bits in [0, 1), y from 0.3 to about
        // 0.9, the radius from 0.05 to about 0.19, and the colour from the low three bytes.
        const unsigned h = hash(seed * 31U + i);
        blobs.push_back(
            {static_cast<float>(h % 1000) / 1000.0f,
             0.3f + static_cast<float>((h >> 10) % 600) / 1000.0f,
             0.05f + static_cast<float>((h >> 20) % 100) / 700.0f,
             {static_cast<unsigned char>(h), static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h >> 16)}});
    }

    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    // Control comes back here with a nonzero result when onError jumps. The compressor is
    // destroyed, any output buffer is freed, and the error is rethrown as an exception.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error(std::string("JPEG encoding failed: ") + errors.message);
    }
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates and grows the output with malloc, which is why it is released with
    // std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        fillRow(row, y, width, height, seed, blobs);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char *>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace velano::eds::detail
