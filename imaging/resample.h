#pragma once

#include "image.h"

namespace velano::imaging {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size &) const = default;
};

// The smallest size with the picture's proportions that covers the box.
Size CoverSize(int width, int height, int boxWidth, int boxHeight);
// The largest size with the picture's proportions inside the box (a picture side of 0 or
// less counts as 10).
Size ContainSize(int width, int height, int boxWidth, int boxHeight);

// A window of a scaled picture: the picture scaled to scaledWidth x scaledHeight, of which
// only the part from (left, top) of outWidth x outHeight is computed.
struct ScaleWindow {
    int scaledWidth = 0;
    int scaledHeight = 0;
    int left = 0;
    int top = 0;
    int outWidth = 0;
    int outHeight = 0;
};

// Separable Lanczos-3 resampling with precomputed fixed-point weights (RGB or RGBA).
Image resizeLanczos(const Image &source, int width, int height);
Image resizeLanczos(const Image &source, const ScaleWindow &window);
// A picture read from the top a few rows at a time (a JPEG as it is decoded), for
// resampling without ever holding all of it.
class RowFeed {
public:
    virtual ~RowFeed() = default;
    // The columns each row holds: from `left`, `width` of them.
    struct Columns {
        int left = 0;
        int width = 0;
    };
    // Only source columns [from, to) are needed; the rows may hold more around them.
    virtual Columns restrictColumns(int from, int to) = 0;
    // Writes the next rows, top first, one to each pointer; returns how many (at least 1).
    virtual int read(uint8_t *const *rows, int count) = 0;
};

// resizeLanczos(source, window) over a source of sourceWidth x sourceHeight that the feed
// delivers row by row: the same pixels, from a few source rows held at a time instead of
// the whole picture (and only the columns the window needs). Rows below the last one the
// window uses are left unread.
Image resizeLanczos(RowFeed &feed, int sourceWidth, int sourceHeight, int channels, const ScaleWindow &window);

// Separable bicubic resampling (prefiltered when shrinking) for RGBA pictures laid over
// the page; works on premultiplied alpha so transparent edges do not darken.
Image resizeBicubicPremultiplied(const Image &premultiplied, int width, int height);

// Bilinear scaling of a gadget picture: sx = W / (old width - 1), sy = H / (old height -
// 1), each new pixel weighting the four source pixels around (i / sx, j / sy).
Image ResizePng(const Image &picture, int width, int height);

} // namespace velano::imaging
