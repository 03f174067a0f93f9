/*
 * Turns and mirrors 3-channel pictures, and turns gadget pictures by any angle. RotateBitmap
 * splits an angle, in thousandths of a degree, into quarter turns done by exact pixel copies and a
 * rest of at most 45 degrees. That rest is done as three shears, each of which fills uncovered
 * pixels with the key colour, and the result is then cropped to the turned picture's bounding box.
 * RotatePng instead maps each output pixel back into the source and interpolates, skipping pixels
 * that fall outside it.
 */
#include "rotate.h"

#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace velano::imaging {
namespace {

constexpr uint8_t kKey[3] = {0, 255, 0};

// One row or column of a shear: the source line moved by `shift` pixels. The whole part
// moves pixels; the fraction blends each pixel with the one before it (the key colour
// before the first, and one more pixel after the last blends it with the key colour).
void shearLine(const uint8_t *source, ptrdiff_t sourceStep, int sourceCount, uint8_t *target, ptrdiff_t targetStep,
               int targetCount, double shift)
{
    // The shift is split into a whole part rounded to nearest and a remainder in [-0.5, 0.5). For
    // example, a shift of 2.25 gives offset 2 and f = 1024, so each target pixel is 0.25 of the
    // previous source pixel plus 0.75 of the current one.
    const double whole = std::floor(shift + 0.5);
    const double fraction = shift - whole;
    const int f = static_cast<int>(fraction * 4096); // truncated toward zero, -2048..2048
    const int offset = static_cast<int>(whole);
    auto blend = [f](int previous, int current) {
        const int value = (previous * f + current * (4096 - f) + 2048) >> 12;
        return static_cast<uint8_t>(std::clamp(value, 0, 255));
    };
    // Pixels the shifted line does not reach stay the key colour.
    for (int i = 0; i < targetCount; ++i)
        std::memcpy(target + i * targetStep, kKey, 3);
    const uint8_t *previous = kKey;
    // The loop runs one step past the last pixel, so that pixel's trailing half blends into the
    // key colour.
    for (int i = 0; i <= sourceCount; ++i) {
        const uint8_t *current = i < sourceCount ? source + i * sourceStep : kKey;
        const int at = i + offset;
        if (at >= 0 && at < targetCount) {
            uint8_t *d = target + at * targetStep;
            for (int c = 0; c < 3; ++c)
                d[c] = blend(previous[c], current[c]);
        }
        previous = current;
    }
}

struct Shear {
    double slope;  // shift per row (or column) index
    double offset; // shift of index 0, chosen so every shift is at least 0
    int size;      // the sheared image's extent along the shift
};

// A shear of `lines` lines of `length` pixels by `slope` per line, shifts all >= 0.
Shear planShear(double slope, int lines, int length)
{
    // A negative slope would give negative shifts, so the offset adds the whole span. For example,
    // slope -0.2 over 100 lines of 50 gives offset 20 and size 50 + 20 + 1 = 71.
    const double span = std::fabs(slope) * lines;
    return Shear{slope, slope < 0 ? span : 0.0, length + static_cast<int>(std::ceil(span)) + 1};
}

Image shearHorizontally(const Image &source, const Shear &shear)
{
    Image out = Image::uninitialized(shear.size, source.height(), 3);
    for (int y = 0; y < source.height(); ++y)
        shearLine(source.row(y), 3, source.width(), out.row(y), 3, out.width(), shear.offset + shear.slope * (y + 0.5));
    return out;
}

Image shearVertically(const Image &source, const Shear &shear)
{
    Image out = Image::uninitialized(source.width(), shear.size, 3);
    // Stepping by a row's stride walks down one column, so shearLine serves both directions.
    const ptrdiff_t sourceStep = static_cast<ptrdiff_t>(source.stride());
    const ptrdiff_t targetStep = static_cast<ptrdiff_t>(out.stride());
    for (int x = 0; x < source.width(); ++x)
        shearLine(source.pixel(x, 0), sourceStep, source.height(), out.pixel(x, 0), targetStep, out.height(),
                  shear.offset + shear.slope * (x + 0.5));
    return out;
}

Image crop(const Image &image, int left, int top, int width, int height)
{
    // The rectangle is clamped into the picture, so the result may be narrower or empty, never out
    // of bounds.
    left = std::clamp(left, 0, image.width());
    top = std::clamp(top, 0, image.height());
    width = std::clamp(width, 0, image.width() - left);
    height = std::clamp(height, 0, image.height() - top);
    Image out = Image::uninitialized(width, height, image.channels());
    for (int y = 0; y < height; ++y)
        std::memcpy(out.row(y), image.pixel(left, top + y), out.rowBytes());
    return out;
}

// Counter-clockwise on screen (y down) by theta, |theta| <= 45 degrees: x' = x cos + y sin,
// y' = -x sin + y cos, as shear(t) . shear(-s) . shear(t) with t = tan(theta / 2), s = sin.
Image rotateByShears(const Image &source, double theta)
{
    // The three shears give the rotation exactly, and each moves whole rows or columns, which
    // shearLine can do with one blend per pixel.
    const double t = std::tan(theta / 2);
    const double s = std::sin(theta);
    const Shear first = planShear(t, source.height(), source.width());
    const Image pass1 = shearHorizontally(source, first);
    const Shear second = planShear(-s, pass1.width(), source.height());
    const Image pass2 = shearVertically(pass1, second);
    const Shear third = planShear(t, pass2.height(), pass1.width());
    const Image pass3 = shearHorizontally(pass2, third);

    // Where the source's corners went: the picture's bounding box inside the last pass.
    double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
    for (const auto &[x, y] : {std::pair{0.0, 0.0},
                               {double(source.width()), 0.0},
                               {0.0, double(source.height())},
                               {double(source.width()), double(source.height())}}) {
        // Each corner goes through the same three shifts as the passes, using the offsets and
        // slopes they were planned with.
        const double x1 = x + first.offset + first.slope * y;
        const double y2 = y + second.offset + second.slope * x1;
        const double x3 = x1 + third.offset + third.slope * y2;
        minX = std::min(minX, x3);
        maxX = std::max(maxX, x3);
        minY = std::min(minY, y2);
        maxY = std::max(maxY, y2);
    }
    // The 1e-9 nudge stops rounding noise from adding a row or column of key colour to the crop.
    const int left = static_cast<int>(std::floor(minX + 1e-9));
    const int top = static_cast<int>(std::floor(minY + 1e-9));
    const int right = static_cast<int>(std::ceil(maxX - 1e-9));
    const int bottom = static_cast<int>(std::ceil(maxY - 1e-9));
    return crop(pass3, left, top, right - left, bottom - top);
}

} // namespace

Image turnQuarterCounterClockwise(const Image &image)
{
    const int c = image.channels();
    Image out = Image::uninitialized(image.height(), image.width(), c);
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t *s = image.row(y);
        for (int x = 0; x < image.width(); ++x, s += c)
            std::memcpy(out.pixel(y, image.width() - 1 - x), s, c);
    }
    return out;
}

Image turnQuarterClockwise(const Image &image)
{
    const int c = image.channels();
    Image out = Image::uninitialized(image.height(), image.width(), c);
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t *s = image.row(y);
        for (int x = 0; x < image.width(); ++x, s += c)
            std::memcpy(out.pixel(image.height() - 1 - y, x), s, c);
    }
    return out;
}

bool RotateBitmap(Image &bitmap, double degrees)
{
    // Only 3-channel pictures are turned; any other gives false and leaves the picture as it was.
    if (bitmap.channels() != 3)
        return false;
    // % keeps the sign, so -100 degrees stays -100000, not 260000.
    long long angle = truncToInt(degrees * 1000) % 360000;
    int quarters = 0; // counter-clockwise
    // The angle is brought into [-45000, 45000]: 100 degrees becomes one quarter turn plus 10000,
    // and -100 becomes -1 quarter, taken as 3 below, plus -10000.
    while (angle > 45000) {
        ++quarters;
        angle -= 90000;
    }
    while (angle < -45000) {
        --quarters;
        angle += 90000;
    }
    quarters = ((quarters % 4) + 4) % 4; // four quarter turns change nothing
    if (quarters == 1)
        bitmap = turnQuarterCounterClockwise(bitmap);
    else if (quarters == 2)
        bitmap = turnQuarterCounterClockwise(turnQuarterCounterClockwise(bitmap));
    else if (quarters == 3)
        bitmap = turnQuarterClockwise(bitmap);
    // An exact multiple of 90 degrees needs no shear, so it keeps its size with no key-coloured
    // border.
    if (angle == 0 || bitmap.empty())
        return true;
    bitmap = rotateByShears(bitmap, angle / 1000.0 * std::numbers::pi / 180.0);
    return true;
}

bool MirrorBitmap(Image &bitmap, bool horizontal)
{
    if (bitmap.channels() != 3)
        return false;
    // The mirror is written into a copy because flipping in place would overwrite pixels before
    // they are read; horizontal swaps left and right, otherwise rows swap top and bottom.
    Image copy = Image::uninitialized(bitmap.width(), bitmap.height(), 3);
    for (int y = 0; y < bitmap.height(); ++y) {
        if (horizontal) {
            const uint8_t *s = bitmap.row(y);
            for (int x = 0; x < bitmap.width(); ++x)
                std::memcpy(copy.pixel(x, y), s + static_cast<size_t>(bitmap.width() - 1 - x) * 3, 3);
        } else {
            std::memcpy(copy.row(y), bitmap.row(bitmap.height() - 1 - y), bitmap.rowBytes());
        }
    }
    bitmap = std::move(copy);
    return true;
}

Image RotatePng(const Image &picture, double degrees)
{
    if (picture.empty())
        throw ImageError("cannot turn an empty picture");
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const int w = picture.width(), h = picture.height();
    // Rounding noise (cos 90 degrees is 6e-17) must not add a pixel.
    const int newWidth = static_cast<int>(std::ceil(std::fabs(w * c) + std::fabs(h * s) - 1e-9));
    // The size of the turned rectangle's bounding box: turning 4 x 2 by 90 degrees gives 2 x 4.
    const int newHeight = static_cast<int>(std::ceil(std::fabs(w * s) + std::fabs(h * c) - 1e-9));
    const int channels = picture.channels();
    Image out(std::max(newWidth, 1), std::max(newHeight, 1), channels);
    // Each output pixel is turned back by the negative angle to find where in the source it came
    // from.
    const double e = -radians;
    const double ce = std::cos(e), se = std::sin(e);
    const int cx = out.width() / 2, cy = out.height() / 2;
    const int dx = (out.width() - w) / 2, dy = (out.height() - h) / 2;
    for (int j = 0; j < out.height(); ++j) {
        uint8_t *d = out.row(j);
        for (int i = 0; i < out.width(); ++i, d += channels) {
            // The doubled offsets keep pixel centres at whole numbers around the output's centre
            // before they are moved into source coordinates.
            const double X = 2.0 * (i - cx) + 1, Y = 2.0 * (j - cy) + 1;
            const double t = (X * ce - Y * se - 1) / 2 + cx - dx;
            const double u = (X * se + Y * ce - 1) / 2 + cy - dy;
            const int x0 = static_cast<int>(std::lround(t));
            const int y0 = static_cast<int>(std::lround(u));
            // An output pixel whose nearest source pixel lies outside the picture is left as it
            // was built.
            if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h)
                continue;
            const double fx = t - x0, fy = u - y0;
            // At the right or bottom edge the neighbour is the edge pixel itself.
            const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const uint8_t *p00 = picture.pixel(x0, y0), *p10 = picture.pixel(x1, y0);
            const uint8_t *p01 = picture.pixel(x0, y1), *p11 = picture.pixel(x1, y1);
            for (int k = 0; k < channels; ++k) {
                const double top = p00[k] + (p10[k] - p00[k]) * fx;
                const double bottom = p01[k] + (p11[k] - p01[k]) * fx;
                d[k] = static_cast<uint8_t>(std::clamp<long>(std::lround(top + (bottom - top) * fy), 0, 255));
            }
        }
    }
    return out;
}

} // namespace velano::imaging
