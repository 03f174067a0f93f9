#pragma once

#include "image.h"

namespace velano::imaging {

// Exact quarter turns (any channel count).
Image turnQuarterCounterClockwise(const Image &image);
Image turnQuarterClockwise(const Image &image);

// Turns a 24-bit picture counter-clockwise by degrees (negative: clockwise), kept to
// thousandths of a degree. Whole quarter turns move pixels exactly; the rest (at most
// 45 degrees) is done by three shears with 12-bit fixed-point blending of neighbouring
// pixels. The result is just large enough to hold the turned picture; its uncovered
// corners take the key colour. Returns false (picture unchanged) for any other format.
bool RotateBitmap(Image &bitmap, double degrees);

// Mirrors a 24-bit picture left to right (horizontal) or upside down; false for any
// other format, which is left unchanged.
bool MirrorBitmap(Image &bitmap, bool horizontal);

// Turns a gadget picture (RGB or RGBA) clockwise by degrees with bilinear sampling into
// the bounding box of the turned rectangle; uncovered pixels are zero (transparent).
Image RotatePng(const Image &picture, double degrees);

} // namespace velano::imaging
