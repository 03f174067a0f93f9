#pragma once

#include <string>

class QImage;

namespace velano::signpad {

// The image as a 24-bit Windows bitmap file (BITMAPINFOHEADER, bottom-up rows padded to
// four bytes, no compression). Throws std::invalid_argument for a null image.
std::string encodeBmp24(const QImage &image);

} // namespace velano::signpad
