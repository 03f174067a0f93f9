#pragma once

#include "image.h"

#include <string>

namespace velano::imaging {

// The picture as one baseline JPEG, encoded in up to `stripes` horizontal stripes on as
// many threads (with a restart marker after each row of 16 pixels). It decodes to the
// same pixels as encodeJpeg's; a small or non-RGB picture is encoded in one piece.
std::string encodeJpegInStripes(const Image &image, int quality, int stripes);

} // namespace velano::imaging
