#pragma once

#include "image.h"

#include <optional>
#include <string>

namespace velano::imaging {

struct ScaleWindow;

// The most pixels a reader decodes: well beyond any camera the booth drives, so a file
// that merely declares a huge size is refused before memory is taken for it.
inline constexpr long long kPixelBudget = 100'000'000;
// Throws ImageError naming the file when the declared size is empty or beyond the budget.
void checkPixelBudget(long long width, long long height, const std::string &path);

// Every reader raises ImageError with the file's path and the library's reason for a
// missing, corrupt or truncated file; libjpeg's and libpng's long jumps never leave
// the reading function.

struct JpegInfo {
    int width = 0;
    int height = 0;
};

// Whether the file begins as a JPEG does (false when it cannot be read).
bool isJpegFile(const std::string &path);
// The size stored in a JPEG file's header.
JpegInfo readJpegInfo(const std::string &path);
// Reads a JPEG as RGB. With a minimum size, the decoder scales by the smallest M/8
// (M = 1..8) that still gives at least minWidth x minHeight, which is much faster
// than decoding every pixel of a large photo; without, the full size.
Image readJpeg(const std::string &path, int minWidth = 0, int minHeight = 0);
// The scale numerator (of 8) readJpeg uses for that request.
int jpegScaleFor(int width, int height, int minWidth, int minHeight);
// A JPEG decoded at scaleNum/8 and scaled to the window as resizeLanczos does it, with the
// same pixels; but as it is decoded, a few rows at a time, so the decoded picture is never
// held, and only the columns the window needs are converted to RGB.
Image readJpegScaledTo(const std::string &path, int scaleNum, const ScaleWindow &window);

// The photos are stored at quality 95 throughout.
inline constexpr int kJpegQuality = 95;
std::string encodeJpeg(const Image &image, int quality = kJpegQuality);
// Written through a temporary file and renamed, so a reader never sees half a picture.
void writeJpeg(const Image &image, const std::string &path, int quality = kJpegQuality);
// Rows [top, bottom) of an RGB picture as a JPEG of their own; with restartEachMcuRow a
// restart marker follows every row of MCUs (what lets encodeJpegInStripes join pieces).
std::string encodeJpegRows(const Image &rgb, int top, int bottom, int quality, bool restartEachMcuRow);

// PNG colour types as stored in the file (libpng's PNG_COLOR_TYPE_*).
enum class PngColourType { Gray = 0, Rgb = 2, Palette = 3, GrayAlpha = 4, RgbAlpha = 6 };

struct PngPicture {
    Image image; // RGB or RGBA, 8 bits per channel, whatever the file held
    PngColourType storedType = PngColourType::Rgb;
    int storedBitDepth = 8;
};

PngPicture readPngPicture(const std::string &path);
// The picture as RGB or RGBA (palette and grey expanded, transparency kept).
Image readPng(const std::string &path);
// RGB or RGBA, 8 bits, not interlaced; zlib level 0..9.
void writePng(const Image &image, const std::string &path, int compressionLevel = 6);
std::string encodePng(const Image &image, int compressionLevel = 6);

// 24-bit uncompressed Windows bitmaps (32-bit ones are read too, their fourth byte ignored).
Image readBmp(const std::string &path);
void writeBmp(const Image &image, const std::string &path);

// Whether the file begins as a GIF does (false when it cannot be read).
bool isGifFile(const std::string &path);
// The first picture of a GIF (an animation's first frame) on the file's canvas: RGBA when
// it has a transparent colour or leaves part of the canvas uncovered, RGB otherwise.
Image readGif(const std::string &path);

// Any picture the platform reads, recognised by its first bytes (JPEG, PNG, BMP, GIF).
Image loadPicture(const std::string &path);

} // namespace velano::imaging
