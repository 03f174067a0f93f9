/*
 * Renders UTF-8 text onto an Image with FreeType, using fontconfig to find the font files. One
 * process-wide FreeType library caches a face per family name. drawTextLine holds a mutex for all
 * font use, sizes the face, and blends each glyph's coverage into the target. drawCaptionLines
 * splits caption text at "#13" and stacks the lines, each one lower by the height its draw
 * returns.
 */
#include "text_draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace velano::imaging {
namespace {

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// The FreeType library with the faces loaded from it; the faces go before the library.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    std::map<std::string, FacePtr> faces;
    FreeTypeLibrary()
    {
        if (FT_Init_FreeType(&library) != 0)
            throw ImageError("cannot start FreeType");
    }
    ~FreeTypeLibrary()
    {
        faces.clear();
        FT_Done_FreeType(library);
    }
};

struct PatternCloser {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternCloser>;

// Guards the face cache and the faces themselves, which are resized on every draw; in this file
// every font use happens under it in drawTextLine.
std::mutex g_fontsMutex;

FreeTypeLibrary &freeType()
{
    // A function-local static built on first use; if FT_Init_FreeType fails the constructor
    // throws, and the next call tries again.
    static FreeTypeLibrary library;
    return library;
}

// The face fontconfig chooses for a family name, loaded once per name.
FT_Face faceFor(const std::string &family)
{
    auto &faces = freeType().faces;
    if (auto found = faces.find(family); found != faces.end())
        return found->second.get();
    // The cache is keyed by the requested name, not by the matched file, so two names that resolve
    // to one file load it twice.
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8 *>(family.c_str())));
    if (!pattern)
        throw ImageError("no font for " + family);
    // The configuration and default substitutions must run before matching, so aliases and
    // defaults fill in the pattern.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8 *file = nullptr;
    int index = 0;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw ImageError("no font for " + family);
    // If FC_INDEX is missing, index stays 0, the first face in the file.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    FT_Face face = nullptr;
    if (FT_New_Face(freeType().library, reinterpret_cast<const char *>(file), index, &face) != 0)
        throw ImageError(std::string("cannot load font ") + reinterpret_cast<const char *>(file));
    // A face is cached only once it has loaded, so a name that failed is tried again on the next
    // call.
    return faces.emplace(family, FacePtr(face)).first->second.get();
}

// UTF-8 to code points; a malformed byte stands for itself.
std::u32string decodeUtf8(const std::string &text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte sets how many continuation bytes follow: three from 0xF0, two from 0xE0,
        // one from 0xC0.
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        // A sequence that would run past the end is cut to its lead byte alone; a lone 0xE2 at the
        // end becomes code point 0xE2. Continuation bytes are masked, not checked.
        if (i + extra >= text.size() + (extra ? 0 : 1))
            extra = 0;
        // The mask keeps 5, 4 or 3 payload bits; C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t code = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        out.push_back(code);
        i += extra + 1;
    }
    return out;
}

} // namespace

int pointsToPixels(int points)
{
    // 96 / 72 pixels per point, rounded; 12 points give 16 pixels.
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

TextExtent drawTextLine(Image &target, int x, int y, const std::string &text, const std::string &family,
                        int pixelHeight, Rgb colour)
{
    if (pixelHeight <= 0)
        return {};
    std::lock_guard lock(g_fontsMutex);
    // Runs once, on the first draw and under the lock; its result is not checked.
    static const bool fontconfigReady = FcInit();
    (void)fontconfigReady;
    FT_Face face = faceFor(family);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0)
        throw ImageError("cannot size font " + family);
    // The metrics are 26.6 fixed point, so >> 6 drops the fraction; the descender is negative,
    // hence the minus.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-face->size->metrics.descender >> 6);
    int penX = x;
    const int baseline = y + ascent;
    const int channels = target.channels();
    // A character the face cannot load is skipped without moving the pen.
    for (char32_t code : decodeUtf8(text)) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap &bitmap = glyph->bitmap;
        const int left = penX + glyph->bitmap_left;
        // bitmap_top is the glyph's height above the baseline, so rows run downward from baseline
        // minus that height.
        const int top = baseline - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int ty = top + static_cast<int>(row);
            if (ty < 0 || ty >= target.height())
                continue;
            // pitch is the byte length of one bitmap row.
            const unsigned char *coverage = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int tx = left + static_cast<int>(col);
                const int a = coverage[col];
                if (a == 0 || tx < 0 || tx >= target.width())
                    continue;
                uint8_t *p = target.pixel(tx, ty);
                const uint8_t rgb[3] = {colour.r, colour.g, colour.b};
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<uint8_t>((rgb[k] * a + p[k] * (255 - a) + 127) / 255);
                if (channels == 4)
                    p[3] = std::max<uint8_t>(p[3], static_cast<uint8_t>(a));
            }
        }
        penX += static_cast<int>(glyph->advance.x >> 6);
    }
    // The width is the summed advance; the height depends on the font alone, not on the text.
    return TextExtent{penX - x, ascent + descent};
}

void drawCaptionLines(Image &target, int x, int y, const std::string &text, const std::string &family, int pixelHeight,
                      Rgb colour, int maxLines)
{
    size_t from = 0;
    // Text after the last allowed line is dropped; a trailing "#13" leaves from at the end, so no
    // empty last line is drawn.
    for (int line = 0; line < maxLines && from < text.size(); ++line) {
        const size_t cut = text.find("#13", from);
        const size_t end = cut == std::string::npos ? text.size() : cut;
        // An empty line takes the height of a blank.
        const std::string current = end > from ? text.substr(from, end - from) : std::string(1, ' ');
        // Skips the three characters of the marker.
        from = cut == std::string::npos ? text.size() : cut + 3;
        y += drawTextLine(target, x, y, current, family, pixelHeight, colour).height;
    }
}

} // namespace velano::imaging
