/*
 * Reads a signature pad's stroke list and draws it into a pattern entry's signature area.
 * parseStrokes requires a leading "T" record and keeps only T, M and L records. drawSignature
 * scales each point by area width over pad width and draws each L from the previous point onto a
 * layer filled with the background colour. It then copies that layer onto the page, keyed on the
 * background colour.
 */
#include "signature.h"

#include "atomic_file.h"
#include "compose.h"
#include "draw.h"
#include "text.h"

#include <algorithm>
#include <sstream>

namespace velano::imaging {
namespace {

std::vector<std::string> split(const std::string &line, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

bool parseNumber(const std::string &text, int &value)
{
    const std::string t = trim(text);
    if (t.empty())
        return false;
    // This is parseInt's fallback, so a field that parses to exactly this number is also treated
    // as unreadable.
    constexpr int kInvalid = -2147483647;
    value = parseInt(t, kInvalid);
    return value != kInvalid;
}

} // namespace

std::vector<StrokeRecord> parseStrokes(const std::string &text)
{
    std::vector<StrokeRecord> records;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty())
            continue;
        const std::vector<std::string> parts = split(line, ';');
        // A kind only counts when the first field is one character; anything else becomes 0 and is
        // skipped, unless it is the first record.
        const char kind = parts[0].size() == 1 ? parts[0][0] : 0;
        const bool first = records.empty();
        // The first nonblank line must be T; any later T line is ignored.
        if (first && kind != 'T')
            throw ComposeError("malformed signature file: it does not start with T;width;height");
        if (kind != 'T' && kind != 'M' && kind != 'L')
            continue;
        if (kind == 'T' && !first)
            continue;
        StrokeRecord record{kind, 0, 0};
        if (parts.size() < 3 || !parseNumber(parts[1], record.x) || !parseNumber(parts[2], record.y))
            throw ComposeError("malformed signature record: " + line);
        // The pad width later divides the area width, so zero or negative is rejected; the height
        // is not checked.
        if (kind == 'T' && record.x <= 0)
            throw ComposeError("malformed signature file: pad width " + std::to_string(record.x));
        records.push_back(record);
    }
    return records;
}

void drawSignature(Image &page, const PatternEntry &entry, const std::string &file, int dpi, DecimalRule decimals,
                   Rgb layerBackground)
{
    const std::vector<StrokeRecord> records = parseStrokes(readFileBytes(file));
    if (records.empty())
        return; // an empty list: the guest left the pad without signing
    const int left = mmToPixelsTrunc(entry.signatureLeftMm(decimals), dpi);
    const int top = mmToPixelsTrunc(entry.signatureTopMm(decimals), dpi);
    const int area = mmToPixelsTrunc(entry.signatureWidthMm(decimals), dpi);
    const int height = mmToPixelsTrunc(entry.signatureHeightMm(decimals), dpi);
    if (area <= 0 || height <= 0)
        return;
    const Rgb pen = colourToRgb(penColour(entry.penColourStored()));
    const double scale = static_cast<double>(area) / records.front().x;
    // With no stored fraction, area x (1 / area) makes the pen about one pixel wide.
    const double fraction = entry.penWidthFraction(decimals).value_or(1.0 / area);
    // No pen is wider than the area it draws in.
    const int penWidth = static_cast<int>(std::clamp(truncToInt(area * fraction), 1LL, static_cast<long long>(area)));

    Image layer = Image::rgb(area, height);
    layer.fill(layerBackground.r, layerBackground.g, layerBackground.b);
    // Points far outside the area are fine: the line drawer cuts each line to the layer.
    long long penX = 0, penY = 0;
    // Index 0 is the T record. M only moves the pen, and the pen starts at (0, 0) for an L before
    // any M; e.g. pad width 400 and area 200 give scale 0.5, so "L;100;60" draws to (50, 30).
    for (size_t i = 1; i < records.size(); ++i) {
        const long long x = truncToInt(records[i].x * scale);
        const long long y = truncToInt(records[i].y * scale);
        if (records[i].kind == 'L')
            drawLine(layer, penX, penY, x, y, penWidth, pen);
        penX = x;
        penY = y;
    }
    copyKeyed(page, layer, left, top, layerBackground);
}

} // namespace velano::imaging
