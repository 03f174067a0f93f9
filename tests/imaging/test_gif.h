/*
 * Builds GIF files in memory for decoder tests, using giflib's encoder. GifSpec describes one
 * picture and its place on a larger canvas. encodeGif writes the screen descriptor, then for each
 * frame an optional transparency extension, the image descriptor and the rows. twoColourGif fills
 * a spec with a simple two-colour picture and encodes it.
 */
#pragma once

// GIF files for the tests, written with giflib's own encoder.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace velano::imaging::test {

struct GifSpec {
    int width = 0;
    int height = 0;
    std::vector<GifColorType> palette; // 2, 4, ... 256 colours
    std::vector<uint8_t> indices;      // width x height, row by row
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlaced = false;
    int left = 0; // the picture's place on a canvas that is this much larger
    int top = 0;
    int frames = 1; // further frames repeat the first in colour 0
};

inline std::string encodeGif(const GifSpec &spec)
{
    std::string bytes;
    const auto append = [](GifFileType *gif, const GifByteType *data, int length) {
        // UserData is the bytes string handed to EGifOpen, so each write appends there and nothing
        // touches disk.
        static_cast<std::string *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
        return length;
    };
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, append, &error);
    if (!gif)
        throw std::runtime_error("EGifOpen failed");
    ColorMapObject *map = GifMakeMapObject(static_cast<int>(spec.palette.size()), spec.palette.data());
    // GIF89 is needed for the graphics control extension that carries the transparent index.
    EGifSetGifVersion(gif, true);
    // The screen is left + width by top + height, so the picture covers the canvas from (left,
    // top) to its bottom-right corner.
    bool ok = EGifPutScreenDesc(gif, spec.left + spec.width, spec.top + spec.height, 8, 0, map) == GIF_OK;
    // Once ok is false, each later giflib call is skipped, but the handle is still closed below.
    for (int frame = 0; ok && frame < spec.frames; ++frame) {
        if (spec.transparent != NO_TRANSPARENT_COLOR) {
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, spec.transparent};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
        }
        ok = ok &&
             EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, spec.interlaced, nullptr) == GIF_OK;
        std::vector<int> order;
        if (spec.interlaced) {
            // Interlaced rows are stored in four passes: every 8th row from 0, every 8th from 4,
            // every 4th from 2, then every 2nd from 1. EGifPutLine takes rows in stored order, so
            // a height of 5 is fed as 0, 4, 2, 1, 3.
            const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < spec.height; y += steps[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < spec.height; ++y)
                order.push_back(y);
        }
        std::vector<GifPixelType> line(static_cast<size_t>(spec.width));
        for (int y : order) {
            for (int x = 0; x < spec.width; ++x)
                line[x] = frame == 0 ? spec.indices[static_cast<size_t>(y * spec.width + x)] : 0;
            ok = ok && EGifPutLine(gif, line.data(), spec.width) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    // The file is closed even after a failure, and any failed step throws.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok)
        throw std::runtime_error("cannot encode the test GIF");
    return bytes;
}

// A small GIF: a red left half, a blue right half, and a transparent pixel at (0, 0)
// when transparent is set.
inline std::string twoColourGif(int width, int height, bool transparent, bool interlaced = false)
{
    GifSpec spec;
    spec.width = width;
    spec.height = height;
    spec.palette = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            spec.indices.push_back(x < width / 2 ? 0 : 1);
    if (transparent) {
        spec.transparent = 2;
        spec.indices[0] = 2;
    }
    spec.interlaced = interlaced;
    return encodeGif(spec);
}

} // namespace velano::imaging::test
