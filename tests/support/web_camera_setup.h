#pragma once

#include <filesystem>
#include <string>

namespace velano::testing {

// Writes a "config.dat" that sets the booth's web camera up as the named device in its
// 320 x 240 YUY2 mode, without sound.
void writeWebCameraSetUp(const std::filesystem::path &file, const std::string &device);

} // namespace velano::testing
