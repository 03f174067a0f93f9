#pragma once

#include <filesystem>

namespace velano::pages {

// What the booth leaves in "patterns/tmp" for the pages of one visit: the data scripts,
// written as the booth writes them (CR LF lines), and the pictures they name (pattern
// thumbnails, the finished photo, a shot, the gallery link's QR code).
void writeVisitData(const std::filesystem::path &patternsTmp);

} // namespace velano::pages
