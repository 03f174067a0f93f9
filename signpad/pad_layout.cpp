#include "pad_layout.h"

#include "settings.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velano::signpad {
namespace {

// Reads a fraction, writing its default back when missing; text that is not a number
// counts as the default.
double readFraction(const char *key, double defaultValue)
{
    return parseDecimal(getfieldbyini(key, formatFraction(defaultValue)), defaultValue);
}

int truncInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp<double>(std::trunc(value), -1e9, 1e9));
}

} // namespace

std::string formatFraction(double value)
{
    if (!std::isfinite(value))
        return "0";
    // Fixed notation with 15 significant digits, so that Trunc(screen x fraction) gives
    // back the pixels the fraction was made from.
    const int magnitude = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    const int decimals = std::clamp(15 - magnitude, 0, 20);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string out = buffer;
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    if (out == "-0")
        out = "0";
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

PadLayout computePadLayout(ScreenSize screen, double ppw, double pph, int paramCount)
{
    const int sw = std::max(screen.width, 1);
    const int sh = std::max(screen.height, 1);
    const bool centred = paramCount >= 3;
    PadLayout layout;
    int &wd = layout.drawWidth;
    int &hd = layout.drawHeight;

    // As wide as the screen allows, then as high as the proportion asks unless that
    // does not fit.
    wd = truncInt(sw * 0.95) - 60;
    hd = truncInt(wd * pph / ppw);
    const int reserved = centred ? 200 : 0;
    if (sh < reserved + hd) {
        hd = truncInt(sh * 0.95) - reserved;
        wd = truncInt(hd * ppw / pph);
    }

    if (!centred) {
        getfieldbyini("screenHeight", std::to_string(sh));
        getfieldbyini("screenWidth", std::to_string(sw));
        // The first window stands centred to the whole pixel, as the stored fractions expect.
        const int centredTop = (sh - kInitialWindowHeight) / 2;
        const int centredLeft = (sw - kInitialWindowWidth) / 2;
        const double topP = readFraction("SignTopP", double(centredTop) / sh);
        layout.top = truncInt(sh * topP);
        const double leftP = readFraction("SignLeftP", double(centredLeft) / sw);
        layout.left = truncInt(sw * leftP);
        const double widthP = readFraction("SignWidthP", double(wd) / sw);
        wd = truncInt(sw * widthP) - kButtonColumnWidth;
        hd = truncInt(wd * pph / ppw);
        if (sh < layout.top + hd) {
            const double heightP = readFraction("SignHeightP", double(hd) / sh);
            hd = truncInt(sh * heightP) - kWindowExtraHeight;
            wd = truncInt(hd * ppw / pph);
        }
    }

    // Fractions that make no room still leave a drawing area to sign on.
    wd = std::max(wd, 1);
    hd = std::max(hd, 1);
    if (centred) {
        layout.left = (sw - layout.windowWidth()) / 2;
        layout.top = (sh - layout.windowHeight()) / 2;
    }
    return layout;
}

PadLayout fitIntoArea(const ScreenRect &area, double ppw, double pph)
{
    PadLayout layout;
    layout.drawWidth = std::max(1, area.width - kButtonColumnWidth);
    layout.drawHeight = std::max(1, truncInt(layout.drawWidth * pph / ppw));
    if (layout.windowHeight() > area.height) {
        layout.drawHeight = std::max(1, area.height - kWindowExtraHeight);
        layout.drawWidth = std::max(1, truncInt(layout.drawHeight * ppw / pph));
    }
    layout.left = area.left + (area.width - layout.windowWidth()) / 2;
    layout.top = area.top + (area.height - layout.windowHeight()) / 2;
    return layout;
}

PadLayout clampToScreen(const PadLayout &layout, ScreenSize screen, double ppw, double pph, bool *clamped)
{
    PadLayout out = layout;
    if (out.windowWidth() > screen.width || out.windowHeight() > screen.height) {
        const PadLayout fitted = fitIntoArea({0, 0, screen.width, screen.height}, ppw, pph);
        out.drawWidth = fitted.drawWidth;
        out.drawHeight = fitted.drawHeight;
    }
    out.left = std::clamp(out.left, 0, std::max(0, screen.width - out.windowWidth()));
    out.top = std::clamp(out.top, 0, std::max(0, screen.height - out.windowHeight()));
    if (clamped)
        *clamped = !(out == layout);
    return out;
}

} // namespace velano::signpad
