#pragma once

#include "image.h"
#include "pattern_library.h"

#include <string>
#include <vector>

namespace velano::imaging {

// One record of the signature pad's stroke list: "T;w;h" (the pad's drawing size, first),
// "M;x;y" (pen down) and "L;x;y" (line to).
struct StrokeRecord {
    char kind = 0;
    int x = 0;
    int y = 0;
};

// Parses the stroke list; a first record that is not "T" with a positive width, or a
// "M"/"L" record without two integers, raises ComposeError. Other records are skipped.
std::vector<StrokeRecord> parseStrokes(const std::string &text);

// Draws the signature file into the entry's signature area: scaled by area width / pad
// width, pen width Trunc(area width x "sizepenP") (at least 1), the pen colour rules, on a
// layer whose background (a colour the pen never has) stays transparent.
void drawSignature(Image &page, const PatternEntry &entry, const std::string &file, int dpi, DecimalRule decimals,
                   Rgb layerBackground);

} // namespace velano::imaging
