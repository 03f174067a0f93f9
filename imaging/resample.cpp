/*
 * Scales pictures by separable filtering. makeTaps works out, for each output index along one
 * axis, a run of source indices and fixed-point weights that add up to exactly one. A vertical
 * pass and then a horizontal pass apply them. The in-memory path, resample, builds a middle image
 * over only the columns the horizontal taps read. The streaming resizeLanczos keeps a ring of
 * source rows filled from a RowFeed and runs both passes one output row at a time. CoverSize and
 * ContainSize fit sizes to a box, and ResizePng is a separate bilinear scaler.
 */
#include "resample.h"

#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace velano::imaging {
namespace {

// Weights carry 14 fractional bits, so a weight of one is 16384; each sum starts at half of that
// (8192) so the final right shift by 14 rounds to nearest.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

double sinc(double x)
{
    // The x == 0 case returns the limit 1 instead of evaluating 0 / 0.
    if (x == 0)
        return 1;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos3(double x)
{
    x = std::fabs(x);
    // Zero from |x| = 3 outward, which is why every Kernel built from it gives a support of 3.
    return x < 3 ? sinc(x) * sinc(x / 3) : 0;
}

// Keys' cubic with a = -0.5 (Catmull-Rom), what a high-quality bicubic filter uses.
double bicubic(double x)
{
    x = std::fabs(x);
    // Both pieces give 0 at x = 1, and the outer one gives 0 at x = 2, so the curve is continuous
    // and matches the support of 2 given to it.
    if (x < 1)
        return (1.5 * x - 2.5) * x * x + 1;
    if (x < 2)
        return ((-0.5 * x + 2.5) * x - 4) * x + 2;
    return 0;
}

struct Kernel {
    // support is the kernel's radius in source pixels at a scale of one; makeTaps widens it when
    // shrinking.
    double (*function)(double);
    double support;
};

// For each output position: the first source index and the weights that follow it.
struct Taps {
    std::vector<int> first;
    // How many taps each output uses; its weights sit at the start of its maxCount-wide slot in
    // weights.
    std::vector<int> count;
    std::vector<int16_t> weights; // out x maxCount
    int maxCount = 0;
    int lowest = 0;  // smallest source index used
    int highest = 0; // one past the largest
};

Taps makeTaps(int sourceSize, int scaledSize, int offset, int outSize, Kernel kernel)
{
    Taps taps;
    // scale is source pixels per scaled pixel; when shrinking (scale > 1) the kernel is stretched
    // by the same factor so it filters before subsampling. For example, source 1000 into 250 gives
    // scale 4, Lanczos support 12 and maxCount 26; output 0 then has centre 2.0 and reads sources
    // 0 to 13.
    const double scale = static_cast<double>(sourceSize) / scaledSize;
    const double filterScale = std::max(scale, 1.0);
    const double support = kernel.support * filterScale;
    taps.maxCount = static_cast<int>(std::ceil(support * 2)) + 2;
    taps.first.resize(outSize);
    taps.count.resize(outSize);
    taps.weights.assign(static_cast<size_t>(outSize) * taps.maxCount, 0);
    // Start past both ends so the first output's window sets them through min and max.
    taps.lowest = sourceSize;
    taps.highest = 0;
    std::vector<double> w(taps.maxCount);
    for (int o = 0; o < outSize; ++o) {
        // Output o is scaled index o + offset, so a window computes only part of the scaled
        // picture; +0.5 maps pixel centres.
        const double centre = (o + offset + 0.5) * scale;
        int lo = std::max(0, static_cast<int>(std::floor(centre - support)));
        int hi = std::min(sourceSize, static_cast<int>(std::ceil(centre + support)));
        // Capping the window at maxCount keeps it inside this output's slot of weights.
        if (hi - lo > taps.maxCount)
            hi = lo + taps.maxCount;
        if (hi <= lo) { // a window past the picture's edge repeats the edge pixel
            lo = std::clamp(static_cast<int>(centre), 0, sourceSize - 1);
            hi = lo + 1;
        }
        double sum = 0;
        for (int i = lo; i < hi; ++i) {
            // The kernel is evaluated at the distance from the source pixel's centre, shrunk by
            // filterScale to stretch it.
            w[i - lo] = kernel.function((i + 0.5 - centre) / filterScale);
            sum += w[i - lo];
        }
        // A zero sum would divide by zero, so the output falls back to a single tap of weight one.
        if (sum == 0) {
            w[0] = sum = 1;
            hi = lo + 1;
        }
        int total = 0;
        int biggest = 0;
        int16_t *out = &taps.weights[static_cast<size_t>(o) * taps.maxCount];
        for (int i = 0; i < hi - lo; ++i) {
            // Rounding each weight can leave the total a few units off 16384; the difference goes
            // to the largest weight, so a flat colour passes through unchanged.
            out[i] = static_cast<int16_t>(std::lround(w[i] / sum * kWeightOne));
            total += out[i];
            if (out[i] > out[biggest])
                biggest = i;
        }
        out[biggest] = static_cast<int16_t>(out[biggest] + (kWeightOne - total));
        taps.first[o] = lo;
        taps.count[o] = hi - lo;
        taps.lowest = std::min(taps.lowest, lo);
        taps.highest = std::max(taps.highest, hi);
    }
    return taps;
}

inline uint8_t clampToByte(int value)
{
    // Negative kernel lobes can push a sum below 0 or above 255 near sharp edges.
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The vertical pass of one output row over the source columns [columnFrom, columnTo) of
// `rows` (the source rows the taps name, each starting at column `left`).
void verticalRow(const uint8_t *const *rows, int count, const int16_t *weights, int left, int columnFrom, int columnTo,
                 int channels, int32_t *acc, uint8_t *out)
{
    const size_t n = static_cast<size_t>(columnTo - columnFrom) * channels;
    // The rows begin at column left, so skip moves to columnFrom inside each of them.
    const size_t skip = static_cast<size_t>(columnFrom - left) * channels;
    std::fill(acc, acc + n, kWeightOne / 2);
    for (int t = 0; t < count; ++t) {
        const uint8_t *s = rows[t] + skip;
        const int32_t weight = weights[t];
        for (size_t i = 0; i < n; ++i)
            acc[i] += s[i] * weight;
    }
    // An arithmetic shift of a negative sum rounds down; the clamp then makes it 0.
    for (size_t i = 0; i < n; ++i)
        out[i] = clampToByte(acc[i] >> kWeightBits);
}

// Vertical pass: rows of the output height over the source columns [columnFrom, columnTo).
Image verticalPass(const Image &source, const Taps &taps, int columnFrom, int columnTo)
{
    const int channels = source.channels();
    // One output row per vertical tap set, only columnTo - columnFrom wide.
    Image out = Image::uninitialized(columnTo - columnFrom, static_cast<int>(taps.first.size()), channels);
    std::vector<int32_t> acc(out.rowBytes());
    std::vector<const uint8_t *> rows(static_cast<size_t>(taps.maxCount));
    for (int y = 0; y < out.height(); ++y) {
        for (int t = 0; t < taps.count[y]; ++t)
            rows[t] = source.row(taps.first[y] + t);
        // The source rows start at column 0, hence a left of 0.
        verticalRow(rows.data(), taps.count[y], &taps.weights[static_cast<size_t>(y) * taps.maxCount], 0, columnFrom,
                    columnTo, channels, acc.data(), out.row(y));
    }
    return out;
}

// s holds the columns from columnFrom on, so first[x] - columnFrom indexes into it; the channel
// count is a template parameter, making the inner loop's bounds constant.
template <int Channels> void horizontalRow(const uint8_t *s, uint8_t *d, const Taps &taps, int columnFrom, int outWidth)
{
    for (int x = 0; x < outWidth; ++x) {
        const int16_t *w = &taps.weights[static_cast<size_t>(x) * taps.maxCount];
        const uint8_t *p = s + static_cast<size_t>(taps.first[x] - columnFrom) * Channels;
        int32_t acc[Channels];
        for (int c = 0; c < Channels; ++c)
            acc[c] = kWeightOne / 2;
        const int count = taps.count[x];
        for (int t = 0; t < count; ++t, p += Channels)
            for (int c = 0; c < Channels; ++c)
                acc[c] += p[c] * w[t];
        for (int c = 0; c < Channels; ++c)
            d[c] = clampToByte(acc[c] >> kWeightBits);
        d += Channels;
    }
}

Image horizontalPass(const Image &source, const Taps &taps, int columnFrom)
{
    const int outWidth = static_cast<int>(taps.first.size());
    Image out = Image::uninitialized(outWidth, source.height(), source.channels());
    for (int y = 0; y < source.height(); ++y) {
        // Any picture that is not 3-channel is handled as 4-channel.
        if (source.channels() == 3)
            horizontalRow<3>(source.row(y), out.row(y), taps, columnFrom, outWidth);
        else
            horizontalRow<4>(source.row(y), out.row(y), taps, columnFrom, outWidth);
    }
    return out;
}

Image resample(const Image &source, const ScaleWindow &window, Kernel kernel)
{
    if (source.empty() || window.outWidth <= 0 || window.outHeight <= 0 || window.scaledWidth <= 0 ||
        window.scaledHeight <= 0)
        throw ImageError("cannot scale an empty picture");
    // A window that is the whole picture at its own size needs no filtering, so the source is
    // returned as it is.
    if (window.scaledWidth == source.width() && window.scaledHeight == source.height() && window.left == 0 &&
        window.top == 0 && window.outWidth == source.width() && window.outHeight == source.height())
        return source;
    const Taps horizontal = makeTaps(source.width(), window.scaledWidth, window.left, window.outWidth, kernel);
    const Taps vertical = makeTaps(source.height(), window.scaledHeight, window.top, window.outHeight, kernel);
    // Vertical first, over only the columns the horizontal pass reads: both passes then
    // run over the smallest possible area.
    const Image columns = verticalPass(source, vertical, horizontal.lowest, horizontal.highest);
    return horizontalPass(columns, horizontal, horizontal.lowest);
}

} // namespace

// Gives the same result as resample with a Lanczos kernel, but holds only a few source rows. It
// throws on sizes of zero or less, or on any channel count other than 3 or 4.
Image resizeLanczos(RowFeed &feed, int sourceWidth, int sourceHeight, int channels, const ScaleWindow &window)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || window.outWidth <= 0 || window.outHeight <= 0 ||
        window.scaledWidth <= 0 || window.scaledHeight <= 0 || (channels != 3 && channels != 4))
        throw ImageError("cannot scale an empty picture");
    const Kernel kernel{lanczos3, 3};
    const Taps horizontal = makeTaps(sourceWidth, window.scaledWidth, window.left, window.outWidth, kernel);
    const Taps vertical = makeTaps(sourceHeight, window.scaledHeight, window.top, window.outHeight, kernel);
    // The feed may keep more columns than asked for; held tells where its rows start and how wide
    // they are.
    const RowFeed::Columns held = feed.restrictColumns(horizontal.lowest, horizontal.highest);
    const int left = held.left;
    // Throws when the rows the feed gives do not cover every column the horizontal taps read.
    if (left > horizontal.lowest || left + held.width < horizontal.highest)
        throw ImageError("cannot scale a picture: its rows lack columns the window needs");
    const size_t rowBytes = static_cast<size_t>(held.width) * channels;
    // A ring of source rows: every output row's taps lie within maxCount consecutive rows,
    // and a read adds at most kBand more.
    constexpr int kBand = 4;
    const int ringRows = vertical.maxCount + kBand;
    std::vector<uint8_t> ring(static_cast<size_t>(ringRows) * rowBytes);
    // Source row r lives in ring slot r % ringRows, overwriting a row ringRows above it.
    auto ringRow = [&](int row) { return ring.data() + static_cast<size_t>(row % ringRows) * rowBytes; };
    std::vector<int32_t> acc(static_cast<size_t>(horizontal.highest - horizontal.lowest) * channels);
    std::vector<uint8_t> columns(acc.size());
    std::vector<const uint8_t *> taps(static_cast<size_t>(vertical.maxCount));

    Image out = Image::uninitialized(window.outWidth, window.outHeight, channels);
    int read = 0; // source rows read so far
    for (int y = 0; y < out.height(); ++y) {
        const int first = vertical.first[y], count = vertical.count[y];
        // Reads in bands until the last row this output needs has arrived; rows below the window's
        // last tap are never read.
        while (read < first + count) {
            uint8_t *targets[kBand];
            // Never asks for more rows than remain, and a feed returning none or more than asked
            // is treated as ending early.
            const int want = std::min(kBand, sourceHeight - read);
            for (int i = 0; i < want; ++i)
                targets[i] = ringRow(read + i);
            const int got = feed.read(targets, want);
            if (got <= 0 || got > want)
                throw ImageError("cannot scale a picture: its rows ended early");
            read += got;
        }
        for (int t = 0; t < count; ++t)
            taps[t] = ringRow(first + t);
        // The ring rows start at the feed's left column, while columns is filled from
        // horizontal.lowest, matching the columnFrom given to horizontalRow.
        verticalRow(taps.data(), count, &vertical.weights[static_cast<size_t>(y) * vertical.maxCount], left,
                    horizontal.lowest, horizontal.highest, channels, acc.data(), columns.data());
        if (channels == 3)
            horizontalRow<3>(columns.data(), out.row(y), horizontal, horizontal.lowest, out.width());
        else
            horizontalRow<4>(columns.data(), out.row(y), horizontal, horizontal.lowest, out.width());
    }
    return out;
}

Size CoverSize(int width, int height, int boxWidth, int boxHeight)
{
    // Sizes of zero or less, or a box width of zero or less, give the box itself.
    if (width <= 0 || height <= 0 || boxWidth <= 0)
        return Size{boxWidth, boxHeight};
    const double w = width, h = height, W = boxWidth, H = boxHeight;
    // The box is relatively taller than the picture, so height fixes the size: a 400 x 300 picture
    // in a 200 x 200 box gets width 200 * 400 / 300 + 0.05 = 266.72 and height 200.
    if (H / W >= h / w)
        return Size{static_cast<int>(truncToInt(H * (w / h) + 0.05)), boxHeight};
    return Size{boxWidth, static_cast<int>(truncToInt(W * (h / w) + 0.05))};
}

Size ContainSize(int width, int height, int boxWidth, int boxHeight)
{
    // A source side of zero or less counts as 10, so a missing size fits as a square.
    const double w = width > 0 ? width : 10, h = height > 0 ? height : 10;
    const double W = boxWidth, H = boxHeight;
    if (boxWidth <= 0)
        return Size{boxWidth, boxHeight};
    // Here width fixes the size: 400 x 300 in 200 x 200 gives width 200 and height 200 * 300 / 400
    // + 0.05 = 150.05.
    if (H / W >= h / w)
        return Size{boxWidth, static_cast<int>(truncToInt(W * h / w + 0.05))};
    return Size{static_cast<int>(truncToInt(H * w / h + 0.05)), boxHeight};
}

Image resizeLanczos(const Image &source, int width, int height)
{
    // A window whose scaled and output sizes match and start at the origin computes the whole
    // scaled picture.
    return resample(source, ScaleWindow{width, height, 0, 0, width, height}, Kernel{lanczos3, 3});
}

Image resizeLanczos(const Image &source, const ScaleWindow &window)
{
    return resample(source, window, Kernel{lanczos3, 3});
}

Image resizeBicubicPremultiplied(const Image &premultiplied, int width, int height)
{
    return resample(premultiplied, ScaleWindow{width, height, 0, 0, width, height}, Kernel{bicubic, 2});
}

Image ResizePng(const Image &picture, int width, int height)
{
    if (picture.empty() || width <= 0 || height <= 0)
        throw ImageError("cannot scale a picture to " + std::to_string(width) + "x" + std::to_string(height));
    const int channels = picture.channels();
    Image out = Image::uninitialized(width, height, channels);
    // A picture one pixel wide or high makes sx or sy infinite; the isinf checks then read every
    // output from column or row 0.
    const double sx = static_cast<double>(width) / (picture.width() - 1);
    const double sy = static_cast<double>(height) / (picture.height() - 1);
    const int lastX = picture.width() - 1, lastY = picture.height() - 1;
    for (int j = 0; j < height; ++j) {
        const double v = std::isinf(sy) ? 0 : j / sy;
        // The min guards keep x0, y0 and their neighbours x1, y1 inside the picture at the last
        // row and column.
        const int y0 = std::min(static_cast<int>(v), lastY);
        const int y1 = std::min(y0 + 1, lastY);
        const double fy = v - y0;
        uint8_t *d = out.row(j);
        for (int i = 0; i < width; ++i) {
            // For example, 3 columns to 6 gives sx = 3, so output column 4 reads u = 1.33: 0.67 of
            // column 1 and 0.33 of column 2.
            const double u = std::isinf(sx) ? 0 : i / sx;
            const int x0 = std::min(static_cast<int>(u), lastX);
            const int x1 = std::min(x0 + 1, lastX);
            const double fx = u - x0;
            const uint8_t *p00 = picture.pixel(x0, y0), *p10 = picture.pixel(x1, y0);
            const uint8_t *p01 = picture.pixel(x0, y1), *p11 = picture.pixel(x1, y1);
            for (int c = 0; c < channels; ++c) {
                const double value =
                    p00[c] * (1 - fx) * (1 - fy) + p10[c] * fx * (1 - fy) + p01[c] * (1 - fx) * fy + p11[c] * fx * fy;
                *d++ = clampToByte(static_cast<int>(std::lround(value)));
            }
        }
    }
    return out;
}

} // namespace velano::imaging
