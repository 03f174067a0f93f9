#pragma once

#include <optional>
#include <string>

namespace velano::signpad {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb &) const = default;
};

// Windows colour integers keep red in the low byte, then green, then blue.
inline constexpr unsigned kWhite = 16777215;
inline constexpr unsigned kPureGreen = 65280; // the key colour; never drawn as such

Rgb rgbFromWindowsColour(unsigned colour);

// A colour as stored in "config.ini": decimal ("16777215"), hexadecimal with "$" or "0x"
// ("$ffffff", same byte order), or a standard colour name ("clWhite"). nullopt for
// anything else, including negative (system) colours.
std::optional<unsigned> parseWindowsColour(const std::string &text);

// The ink the pad draws with: black (0) becomes white, and pure green, which would turn
// transparent on the print, becomes red 0, green 250, blue 0.
Rgb padPenColour(unsigned colour);

// Pen width in pixels for a drawing area wd pixels wide; 0 draws one pixel wide.
int padPenWidth(int drawWidth, double sizepenP);

// The signature keys of a pattern entry (section prefix + entry number).
struct SignatureKeys {
    double ppw = 100; // millimetres, used only for the proportion
    double pph = 50;
    unsigned colorpen = kWhite;
    double sizepenP = 1.0 / 665; // one pixel on the pad's original 665-pixel area
};

// Reads the entry's keys from "config.ini" without writing anything back: the library
// belongs to the pattern editor, and the pad's defaults (100 x 50 mm, white ink) differ
// from the booth's, so writing them would change the booth's print. A missing entry, or
// an area of zero or negative size, gives the defaults (a 2:1 area in white ink).
SignatureKeys readSignatureKeys(const std::string &section);

} // namespace velano::signpad
