#pragma once

// The editor's thumbnail of an entry: the pattern's one thumbnail drawing (imaging's
// drawThumbnail: the model photo in every area, the overlay, logo and caption) 640
// pixels high, with the model photo built into the program when the installation's is
// missing.
#include "image.h"
#include "pattern_entries.h"

#include <string>
#include <string_view>

namespace velano::admin {

inline constexpr int kEditorThumbnailHeight = 640;

// Draws and saves the thumbnail of an entry of a library. P is "IDENTYF" with the
// identifier flag, else "FRAMES" with the frame flag, else "BACKGROUND".
void MakeEditorThumbnail(const std::string &path, bool frame, int number, bool identifier);
// The same for a section at its own thumbnail path.
void MakeEditorThumbnail(const EntryName &name);

// The model photo built into the program (resource "MUMA", a 400 x 267 PNG).
std::string_view builtInModelPhoto();
imaging::Image builtInModelPicture();

} // namespace velano::admin
