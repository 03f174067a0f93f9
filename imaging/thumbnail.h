#pragma once

// The thumbnail of a pattern entry, one drawing for the editor and the booth: the page
// with the model photo in every area, the overlay, the logo and the caption.
#include "image.h"
#include "pattern_library.h"

#include <filesystem>
#include <string>

namespace velano::imaging {

// The model photo of the installation: "imgthumb" (default "zdjecie-wzorcowe.png") in
// "lang_pol/patterns". It may be missing; the editor then uses the one built into it.
std::filesystem::path modelPhotoPath();

// Draws the thumbnail of entry at size (pixels, the page's proportions assumed). The page
// is drawn at no less than 72 dots per inch and at no less than the thumbnail's own
// resolution, so the scaling only ever shrinks. A frame has its background ("namet")
// under the photos and its overlay ("name") over them; a background and an identifier
// have their own picture under the photos, which are then keyed. An empty model photo
// leaves the areas in the canvas colour.
Image drawThumbnail(const PatternEntry &entry, const Image &modelPhoto, Size size);

// Saves a thumbnail as JPEG, creating its folder; the old file is replaced whole.
void saveThumbnail(const Image &thumbnail, const std::string &path);

} // namespace velano::imaging
