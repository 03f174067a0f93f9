#pragma once

#include "image.h"
#include "pattern_library.h"

namespace velano::imaging {

// Drawing onto a 24-bit (or 32-bit) target; everything is clipped to the target.

// Copies the source (its RGB) with its top-left at (x, y).
void copyOnto(Image &target, const Image &source, int x, int y);
// The same, leaving out the source's pixels of the key colour.
void copyKeyed(Image &target, const Image &source, int x, int y, Rgb key = Rgb{0, 255, 0});
// Lays an RGBA picture (straight alpha) over the target at (x, y).
void blendOver(Image &target, const Image &rgba, int x, int y);
// Lays a premultiplied RGBA picture over the target at (x, y).
void blendPremultipliedOver(Image &target, const Image &premultiplied, int x, int y);
Image premultiply(const Image &rgba);
void premultiplyInPlace(Image &rgba);
// Draws a picture (RGB or RGBA) stretched into the rectangle with high-quality bicubic
// filtering and alpha blending.
void stretchOver(Image &target, const Image &picture, int x, int y, int width, int height);

// Whether any pixel of an RGB picture has exactly this colour.
bool containsColour(const Image &image, Rgb colour);

// Every pixel near the key colour (red <= 4, green >= 253, blue <= 2) becomes (5, 255, 5),
// so that a background never turns transparent.
void moveNearKey(Image &image);

// A pen line from (x0, y0) to (x1, y1), like a GDI pen: one pixel wide without its end
// point, or round-ended for wider pens. The line is cut to the target first, so end
// points anywhere in the long long range cost only the pixels drawn.
void drawLine(Image &target, long long x0, long long y0, long long x1, long long y1, int width, Rgb colour);

} // namespace velano::imaging
