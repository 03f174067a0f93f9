#pragma once

#include "image.h"
#include "pattern_library.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velano::imaging {

// Tuning of the green-screen key, as the settings "CHROMEKEY_LOW", "CHROMEKEY_UPP" and
// "CHROMEKEY_SOFT" hold it.
struct ChromaKeyTuning {
    int low = 530;
    int upp = 600;
    int soft = 120;
};
// Reads the three settings (section "options", product "Tomsel").
ChromaKeyTuning readChromaKeyTuning();

// Alpha by greenness g = 2G - R - B, indexed by g + 510.
using OpacityTable = std::array<uint8_t, 1021>;
// Opaque up to index low, transparent from upp, a linear ramp between. When low is not
// below upp the ramp would divide by zero: the key is then a hard threshold at low.
OpacityTable BuildOpacityTable(int low, int upp);

// Keys one RGBA pixel in place: alpha drops to the table's value, and the green of a
// partly transparent pixel is reduced by soft (0..255).
void keyPixel(uint8_t *rgba, const OpacityTable &table, int soft);

// A new RGBA picture of width x height cut from the source at (left, top) and keyed;
// parts outside the source are transparent.
Image ChromaKeyToPng(const Image &source, int left, int top, int width, int height, int upp, int low, int soft);
Image ChromaKeyToPng(const Image &source, const ChromaKeyTuning &tuning);

// The keyed picture as an RGBA image with its alpha per pixel; no image when the
// working picture cannot be converted (it never raises).
std::optional<Image> BitmapToAlphaPng(const Image &keyed);

// Keys a picture and flattens it onto a plain colour (a Windows colour integer); the
// result has the picture's size. If the keying fails, the result is the plain fill.
Image flattenKeyed(const Image &photo, int colour, const ChromaKeyTuning &tuning);
// The same for a photo file; a file that cannot be read raises ImageError.
void ChromaKeyToColour(const std::string &photoFile, Image &target, int colour, int upp, int low, int soft);

} // namespace velano::imaging
