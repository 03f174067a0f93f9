#pragma once

#include <string>

namespace velano::signpad {

inline constexpr int kButtonColumnWidth = 120; // right of the drawing area
inline constexpr int kWindowExtraHeight = 4;   // below and above the drawing area together
inline constexpr int kButtonWidth = 100;
// The window's original size, from which the default position fractions are derived.
inline constexpr int kInitialWindowWidth = 785;
inline constexpr int kInitialWindowHeight = 437;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Where the pad sits and how large its drawing area is, in screen pixels.
struct PadLayout {
    int drawWidth = 0;
    int drawHeight = 0;
    int left = 0;
    int top = 0;
    int windowWidth() const { return drawWidth + kButtonColumnWidth; }
    int windowHeight() const { return drawHeight + kWindowExtraHeight; }
    bool operator==(const PadLayout &) const = default;
};

// Sizes the drawing area to the signature area's proportion (ppw : pph) on the screen.
// With three or more parameters the window is centred and 200 pixels of screen height
// stay free; otherwise its place and size come from the fractions "SignTopP",
// "SignLeftP", "SignWidthP" and "SignHeightP" in "options", whose defaults (the first
// run's centred window and full-width area) are written back with a decimal comma, and
// "screenHeight"/"screenWidth" are recorded.
PadLayout computePadLayout(ScreenSize screen, double ppw, double pph, int paramCount);

// A rectangle on the screen, in pixels.
struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ScreenRect &) const = default;
};

// The pad in the signing area the booth's page reported: the drawing area as large as
// the area allows at its proportion (ppw : pph) beside the button column, the window
// centred in the area.
PadLayout fitIntoArea(const ScreenRect &area, double ppw, double pph);

// The window moved onto the screen where any part of it lies off it, and shrunk at the
// area's proportion first only where it is larger than the screen; a window wholly on
// the screen stays where it is. `clamped` tells whether anything changed.
PadLayout clampToScreen(const PadLayout &layout, ScreenSize screen, double ppw, double pph, bool *clamped);

// A fraction as the pad stores it: up to 15 significant digits, decimal comma.
std::string formatFraction(double value);

} // namespace velano::signpad
