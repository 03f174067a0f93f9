#pragma once

#include "image.h"
#include "pattern_library.h"

#include <string>

namespace velano::imaging {

struct TextExtent {
    int width = 0;
    int height = 0;
};

// Draws one line of UTF-8 text with its top-left at (x, y) on a transparent background,
// in the font found by fontconfig for the family name (so "Arial" finds a metrically
// compatible face), with characters pixelHeight pixels high (the em size). Returns the
// line's rectangle: its advance width and the font's line height (ascent + descent).
TextExtent drawTextLine(Image &target, int x, int y, const std::string &text, const std::string &family,
                        int pixelHeight, Rgb colour);

// A pattern caption: the text cut at each "#13" into at most maxLines lines, each drawn
// with its left edge at x, the first with its top at y and each next one a line lower;
// an empty line takes its height from one blank.
void drawCaptionLines(Image &target, int x, int y, const std::string &text, const std::string &family, int pixelHeight,
                      Rgb colour, int maxLines);

// The em height in pixels of a font of the given points on a 96 pixels-per-inch screen.
int pointsToPixels(int points);

} // namespace velano::imaging
