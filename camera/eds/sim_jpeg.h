#pragma once

#include <string>

namespace velano::eds::detail {

// A JPEG that looks and compresses like a photo (sky, ground, a few soft shapes, sensor
// noise); the seed moves the shapes so every shot differs. Throws std::runtime_error.
std::string makePhotoLikeJpeg(int width, int height, unsigned seed, int quality = 92);

} // namespace velano::eds::detail
