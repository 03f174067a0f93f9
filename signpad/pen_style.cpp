/*
 * Converts Windows colour integers to RGB, parses colour text from "config.ini", applies the pad's
 * ink and pen-width rules, and reads a pattern's signature keys. parseWindowsColour tries the
 * named colours first, then numbers through parseNumber. contrastingColour and visibleLineColour
 * both rest on contrastRatio, which compares relative luminances.
 */
#include "pen_style.h"

#include "inifile.h"
#include "paths.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace velano::signpad {
namespace {

// The values are in Windows byte order (red lowest), so clRed is 0x0000FF and clBlue is 0xFF0000.
constexpr std::array<std::pair<const char *, unsigned>, 16> kColourNames{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
}};

// The whole text must be consumed: "12ab" fails. from_chars into an unsigned type takes no minus
// sign, so "-5" fails too. Values past 32 bits, such as 4294967296, give nullopt.
std::optional<unsigned> parseNumber(std::string_view digits, int base)
{
    if (digits.empty())
        return std::nullopt;
    unsigned long long value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<unsigned>(value);
}

} // namespace

// For example, 0x0080FF gives red 255, green 128, blue 0.
Rgb rgbFromWindowsColour(unsigned colour)
{
    return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>((colour >> 16) & 0xFF)};
}

std::optional<unsigned> parseWindowsColour(const std::string &text)
{
    // Names match without regard to case. After an optional '+', a "$" or "0x" prefix selects
    // hexadecimal, otherwise decimal: "+$ff" gives 255.
    const std::string t = trim(text);
    for (const auto &[name, value] : kColourNames)
        if (equalsNoCase(t, name))
            return value;
    std::string_view v = t;
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (startsWith(v, "$"))
        return parseNumber(v.substr(1), 16);
    if (startsWith(v, "0x") || startsWith(v, "0X"))
        return parseNumber(v.substr(2), 16);
    return parseNumber(v, 10);
}

Rgb padPenColour(unsigned colour)
{
    if (colour == 0)
        return {1, 0, 0};
    if (colour == kPureGreen)
        return {0, 250, 0};
    return rgbFromWindowsColour(colour);
}

int padPenWidth(int drawWidth, double sizepenP)
{
    // The product is truncated: drawWidth 665 with the default 1/665 gives 1, drawWidth 1000 with
    // 0.003 gives 3, and a negative result gives 0.
    const long long width = truncToInt(drawWidth * sizepenP);
    return width > 0 ? static_cast<int>(width) : 0;
}

SignatureKeys readSignatureKeys(const std::string &section)
{
    SignatureKeys keys;
    const IniDocument config = IniFile(resolvePath("config.ini")).load();
    auto text = [&](const char *key) { return trim(config.value(section, key).value_or("")); };

    // The current defaults are passed in as the fallbacks. PPW and PPH are taken only as a
    // positive pair: PPW 80 with PPH 0 keeps 100 × 50.
    const double ppw = parseDecimal(text("PPW"), keys.ppw);
    const double pph = parseDecimal(text("PPH"), keys.pph);
    if (ppw > 0 && pph > 0) {
        keys.ppw = ppw;
        keys.pph = pph;
    }
    // Text that does not parse as a colour leaves the default pen colour.
    if (auto colour = parseWindowsColour(text("colorpen")))
        keys.colorpen = *colour;
    keys.sizepenP = parseDecimal(text("sizepenP"), keys.sizepenP);
    return keys;
}

namespace {

// Relative luminance of a colour (sRGB channels linearised, weighted for the eye).
double luminance(unsigned colour)
{
    const Rgb rgb = rgbFromWindowsColour(colour);
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // The standard sRGB decoding: a linear segment below 0.04045, a 2.4 power curve above it.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb.red) + 0.7152 * channel(rgb.green) + 0.0722 * channel(rgb.blue);
}

constexpr double kVisibleLineContrast = 3.0;

} // namespace

// The result never depends on argument order. Black against white gives (1 + 0.05) / (0 + 0.05) =
// 21.
double contrastRatio(unsigned a, unsigned b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

unsigned contrastingColour(unsigned background)
{
    // Ties go to black. Grey 0x808080 (luminance ≈ 0.216) scores 5.3 against black and 4.0 against
    // white, so it gets black.
    return contrastRatio(background, 0) >= contrastRatio(background, kWhite) ? 0u : kWhite;
}

unsigned visibleLineColour(unsigned line, unsigned background)
{
    return contrastRatio(line, background) >= kVisibleLineContrast ? line : contrastingColour(background);
}

} // namespace velano::signpad
