#pragma once

#include "image.h"

namespace velano::imaging {

// The model photo: 400 x 267 pixels, two smiling figures against a sunset. The demo
// installation saves it as its "imgthumb" file; the admin program carries it built in.
inline constexpr int kModelWidth = 400;
inline constexpr int kModelHeight = 267;
Image drawModelPhoto();

} // namespace velano::imaging
