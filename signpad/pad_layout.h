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

// The signing band: the part of the screen the signature page leaves for the pad, below
// the page's title and above its buttons ("Gotowe"). The page's dashed signing area
// marks the same band (data/patterns/css/pages.css, .sign-area); change both together.
inline constexpr double kBandTop = 0.22; // of the screen height
inline constexpr double kBandBottom = 0.80;
inline constexpr double kBandSide = 0.05; // of the screen width, left and right
struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ScreenRect &) const = default;
};
ScreenRect signingBand(ScreenSize screen);

// The window moved, and shrunk at the area's proportion where it must be, so that it
// lies wholly inside the signing band (so on the screen, and never over the page's
// buttons). Stored fractions can put it anywhere; `clamped` tells whether they did.
PadLayout clampToSigningBand(const PadLayout &layout, ScreenSize screen, double ppw, double pph, bool *clamped);

// A fraction as the pad stores it: up to 15 significant digits, decimal comma.
std::string formatFraction(double value);

} // namespace velano::signpad
