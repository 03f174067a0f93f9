#pragma once

// The drawings of the sample patterns: frame overlays with transparent photo windows,
// a background, and the model photo that stands in for a guest in thumbnails.
#include "demo_patterns.h"

#include <string>

namespace velano::demo {

// Overlays are drawn at print resolution so that prints stay sharp.
inline constexpr int kOverlayDpi = 300;

void drawClassicOverlay(Canvas &canvas, const PatternSpec &spec);
void drawFourOverlay(Canvas &canvas, const PatternSpec &spec);
void drawFourBackground(Canvas &canvas, const PatternSpec &spec);
void drawPostcardOverlay(Canvas &canvas, const PatternSpec &spec);
void drawStripOverlay(Canvas &canvas, const PatternSpec &spec);

// The model photo (imaging's drawing) saved as a PNG.
void drawModelPhoto(const std::string &path);

} // namespace velano::demo
