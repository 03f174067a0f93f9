/*
 * Keys green-screen pictures. readChromaKeyTuning reads low, upp and soft from the settings, and
 * BuildOpacityTable turns low and upp into an alpha for every greenness value. keyPixel applies
 * that table to one RGBA pixel, and ChromaKeyToPng cuts a region from a source and keys every
 * pixel in it. flattenKeyed and ChromaKeyToColour blend the keyed picture over a plain colour and
 * fall back to the plain fill when keying throws.
 */
#include "chroma_key.h"

#include "codecs.h"
#include "draw.h"
#include "settings.h"
#include "text.h"

#include <algorithm>

namespace velano::imaging {

ChromaKeyTuning readChromaKeyTuning()
{
    ChromaKeyTuning tuning;
    tuning.low = parseInt(getfieldbyini("CHROMEKEY_LOW", "530", false, kOptions, true, kSisterProduct), 0);
    tuning.upp = parseInt(getfieldbyini("CHROMEKEY_UPP", "600", false, kOptions, true, kSisterProduct), 0);
    tuning.soft = parseInt(getfieldbyini("CHROMEKEY_SOFT", "120", false, kOptions, true, kSisterProduct), 0);
    return tuning;
}

OpacityTable BuildOpacityTable(int low, int upp)
{
    OpacityTable table{};
    // Greenness 2G-R-B spans -510..510, so indexes run from 0 to 1020.
    constexpr int last = 1020;
    // Raising upp to low makes the equal case below the only path for low above upp, so the ramp
    // never divides by zero.
    if (low > upp)
        upp = low;
    for (int i = 0; i <= std::min(low, last); ++i)
        table[i] = 255;
    for (int i = std::max(upp, 0); i <= last; ++i)
        table[i] = 0;
    if (upp == low)
        return table; // hard threshold: below low opaque, from low on transparent
    // Ramp example with low 530 and upp 600: i=530 gives 255-255/70 = 251.4, so 251; i=600 gives
    // -3.6, which truncates to -3 and clamps to 0. The loop overwrites the ends set above.
    for (int i = std::max(low, 0); i <= std::min(upp, last); ++i) {
        const double value = 255.0 - (i - low + 1) * 255.0 / (upp - low);
        table[i] = static_cast<uint8_t>(std::clamp<long long>(truncToInt(value), 0, 255));
    }
    return table;
}

void keyPixel(uint8_t *p, const OpacityTable &table, int soft)
{
    // All channels are 0..255, so the index stays within 0..1020.
    const int t = table[2 * p[1] - p[0] - p[2] + 510];
    // Alpha is only ever lowered: a pixel already more transparent than the table's value is left
    // alone.
    if (t < p[3]) {
        p[3] = static_cast<uint8_t>(t);
        if (t < 255) {
            const int g = p[1];
            // Trunc(G - (255 - t) * soft * G / 65025), in integers for the usual 0..255 soft.
            int value;
            // Adding 65024 rounds the subtracted amount up, which equals truncating the real
            // difference. Example: t=200, soft=120, G=200 gives 1320000/65025 = 20.3, rounded up
            // to 21, so G becomes 179.
            if (soft >= 0 && soft <= 255)
                value = g - ((255 - t) * soft * g + 65024) / 65025;
            else
                value = static_cast<int>(truncToInt(g - (255.0 - t) * soft * g / 65025.0));
            p[1] = static_cast<uint8_t>(std::clamp(value, 0, 255));
        }
    }
}

Image ChromaKeyToPng(const Image &source, int left, int top, int width, int height, int upp, int low, int soft)
{
    const OpacityTable table = BuildOpacityTable(low, upp);
    // Negative sizes give an empty picture. Source rows and columns outside the source are skipped
    // and keep the new picture's initial pixels.
    Image out = Image::rgba(std::max(width, 0), std::max(height, 0));
    const int sc = source.channels();
    for (int y = 0; y < out.height(); ++y) {
        const int sy = y + top;
        if (sy < 0 || sy >= source.height())
            continue;
        uint8_t *d = out.row(y);
        // x0 and x1 clip the columns so that x+left stays inside the source.
        const int x0 = std::max(0, -left);
        const int x1 = std::min(out.width(), source.width() - left);
        for (int x = x0; x < x1; ++x) {
            const uint8_t *s = source.pixel(x + left, sy);
            uint8_t *p = d + static_cast<size_t>(x) * 4;
            p[0] = s[0];
            p[1] = s[1];
            p[2] = s[2];
            // A source without alpha starts fully opaque before keying.
            p[3] = sc == 4 ? s[3] : 255;
            keyPixel(p, table, soft);
        }
    }
    return out;
}

Image ChromaKeyToPng(const Image &source, const ChromaKeyTuning &tuning)
{
    return ChromaKeyToPng(source, 0, 0, source.width(), source.height(), tuning.upp, tuning.low, tuning.soft);
}

std::optional<Image> BitmapToAlphaPng(const Image &keyed)
{
    // Any exception, of whatever type, becomes no image.
    try {
        return toRgba(keyed);
    } catch (...) {
        return std::nullopt;
    }
}

Image flattenKeyed(const Image &photo, int colour, const ChromaKeyTuning &tuning)
{
    const Rgb fill = colourToRgb(colour);
    Image target = Image::rgb(photo.width(), photo.height());
    target.fill(fill.r, fill.g, fill.b);
    // The refill on failure is needed because blendOver may already have drawn part of the keyed
    // picture.
    try {
        const std::optional<Image> keyed = BitmapToAlphaPng(ChromaKeyToPng(photo, tuning));
        if (keyed)
            blendOver(target, *keyed, 0, 0);
    } catch (const std::exception &) {
        target.fill(fill.r, fill.g, fill.b);
    }
    return target;
}

void ChromaKeyToColour(const std::string &photoFile, Image &target, int colour, int upp, int low, int soft)
{
    const Image photo = loadPicture(photoFile);
    // The struct's order is low, upp, soft, while this function takes upp before low.
    target = flattenKeyed(photo, colour, ChromaKeyTuning{low, upp, soft});
}

} // namespace velano::imaging
