#pragma once

#include <QSize>

#include <filesystem>
#include <string>

namespace velano::booth {

// The box the "TakePhoto" page shows the shot just taken in: most of the window.
QSize shotPreviewFit(QSize window);

// Starts decoding the shot for writeShotPreview on the composition's worker threads. Asked
// for before the composition's own prefetch, the one decode serves both.
void prefetchShotPreview(const std::filesystem::path &shot, QSize fit);

// The shot just taken, for the "TakePhoto" page: a copy scaled to fit `fit` (decoded at
// that scale, so a 24-megapixel shot costs little, and turned as its orientation tag says)
// saved as "shot<n>.jpg" in the page data folder, then "TakePhoto-shot.js" naming it
// (var shot = {}; shot.File = ...), written under another name and renamed because the
// page polls for it. Returns false when the shot cannot be read.
bool writeShotPreview(const std::filesystem::path &shot, int photoNumber, QSize fit,
                      const std::filesystem::path &folder);
// Removes the previous shot's script, so the page never shows an older shot.
void clearShotPreview(const std::filesystem::path &folder);

} // namespace velano::booth
