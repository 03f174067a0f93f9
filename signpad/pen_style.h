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

// The ink the pad draws with is the one the print will use: black (0) is drawn as the
// print draws it (red 1, green 0, blue 0), and pure green, which would turn transparent
// on the print, becomes red 0, green 250, blue 0.
Rgb padPenColour(unsigned colour);

// What shows on a background: black or white, whichever stands out more.
unsigned contrastingColour(unsigned background);
// How much two colours stand out from each other: the ratio of their relative
// luminances (each plus 0.05), from 1 (the same) to 21 (black and white).
double contrastRatio(unsigned a, unsigned b);
// The frame's colour as drawn: the stored one where it stands out from the background
// at least 3 : 1 (what a control's outline needs to be seen), else contrastingColour.
unsigned visibleLineColour(unsigned line, unsigned background);

// The print's pen colour when a pattern stores none (blue).
inline constexpr unsigned kPrintPenDefault = 16711680;

// Pen width in pixels for a drawing area wd pixels wide; 0 draws one pixel wide.
int padPenWidth(int drawWidth, double sizepenP);

// The signature keys of a pattern entry (section prefix + entry number).
struct SignatureKeys {
    double ppw = 100; // millimetres, used only for the proportion
    double pph = 50;
    unsigned colorpen = kPrintPenDefault;
    double sizepenP = 1.0 / 665; // one pixel on the pad's original 665-pixel area
};

// Reads the entry's keys from "config.ini" without writing anything back: the library
// belongs to the pattern editor. A missing entry, or an area of zero or negative size,
// gives the defaults (a 2:1 area in the print's default blue ink).
SignatureKeys readSignatureKeys(const std::string &section);

} // namespace velano::signpad
