#pragma once

// The sample pattern library of a demo installation: four frames entries whose pictures
// are drawn here at set-up, a model photo for their thumbnails, and the entries' sections
// in "config.ini".
#include <string>
#include <vector>

namespace velano::demo {

class Canvas;

struct SlotSpec {
    double x = 0, y = 0, w = 0, h = 0; // millimetres
    int r = 0;                         // clockwise degrees
};

struct PatternSpec {
    std::string overlay;     // PNG in "FRAMES/", drawn over the photos
    std::string background;  // JPEG in "FRAMES/" under the photos; empty for none
    std::string title;       // the entry's title text in "lang_pol" (UTF-8)
    std::string description; // "opis"
    int widthMm = 152;
    int heightMm = 102;
    bool cutWidth = false;
    std::vector<SlotSpec> windows;
    void (*drawOverlay)(Canvas &, const PatternSpec &) = nullptr;
    void (*drawBackground)(Canvas &, const PatternSpec &) = nullptr;
};

// The four sample patterns, in the order they are added.
const std::vector<PatternSpec> &demoPatterns();

struct InstalledPattern {
    int entry = 0; // FRAMES + entry
    int slotCount = 0;
    std::string thumbnail;
    std::string title;
};

// Draws the pictures into "FRAMES/" and the model photo into "lang_pol/patterns/" of the
// program folder, writes the entries and their thumbnails. An entry whose overlay is
// already one of these pictures is rewritten in place, so running it again adds nothing;
// the operator's own entries are left as they are.
std::vector<InstalledPattern> installDemoPatterns();

} // namespace velano::demo
