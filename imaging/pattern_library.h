#pragma once

#include "inifile.h"
#include "resample.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velano::imaging {

// The three libraries of pictures an installation keeps beside the programs. Each is a
// folder plus a family of sections in "config.ini": a header section (the prefix) with
// "count", and one section per entry (prefix + number, 1 to 1000, with gaps).
inline constexpr const char *kFrames = "FRAMES";
inline constexpr const char *kBackgrounds = "BACKGROUND";
inline constexpr const char *kIdentifiers = "IDENTYF";
inline constexpr int kMaxEntries = 1000;
inline constexpr int kMaxSlots = 10;
// Slots are counted at print resolution whatever the page is composed at.
inline constexpr int kSlotCountingDpi = 300;

// The key colour (pure green as a Windows colour integer 0x00BBGGRR) marks transparency.
inline constexpr int kKeyColour = 65280;

// How millimetre values are read. The booth accepts "," and "." and takes text that is
// not a number as 0; the print helper accepts only the system separator (",") and takes
// anything else as missing, so its default applies.
enum class DecimalRule { EitherSeparator, SystemSeparatorOnly };

// A slot's geometry as stored, in millimetres and degrees.
struct SlotMm {
    double x = 15;
    double y = 10;
    double w = 15;
    double h = 10;
    int r = 0; // clockwise turn; 0 or less means none
};

// One entry's section read once from "config.ini" (a snapshot; readers never write it).
// Every accessor applies the readers' default when the key is absent.
class PatternEntry {
public:
    PatternEntry() = default;
    PatternEntry(std::string prefix, int number, const IniDocument &config);
    // Reads "config.ini" of the program folder afresh.
    static PatternEntry load(const std::string &prefix, int number);

    const std::string &prefix() const { return m_prefix; }
    int number() const { return m_number; }
    bool exists() const { return m_exists; }

    // Raw access: the stored text, or nullopt when the key is absent.
    std::optional<std::string> find(const std::string &key) const;
    std::string text(const std::string &key, const std::string &defaultValue) const;
    // Integer keys: absent gives the default, text that is not a number gives 0.
    int integer(const std::string &key, int defaultValue) const;
    double decimal(const std::string &key, double defaultValue, DecimalRule rule = DecimalRule::EitherSeparator) const;
    bool flag(const std::string &key, bool defaultValue) const;

    // "name": the overlay file in the library folder (" " means none).
    std::string overlayName() const { return text("name", " "); }
    // "namet": frames' background picture, identifiers' picture (" " means none).
    std::string backgroundName() const { return text("namet", " "); }
    int pageWidthMm() const { return integer("W", 152); }
    int pageHeightMm() const { return integer("H", 102); }
    bool cutWidth() const { return flag("cut_width", true); }
    std::string printerName() const { return text("Printername", ""); }
    std::string paperName() const { return text("PaperName", ""); }
    bool active() const { return flag("ACTIVE", true); }
    bool wantsSignature() const { return flag("write_fotoo", false); }

    // Slot k (1-based) with the readers' defaults.
    SlotMm slot(int k, DecimalRule rule = DecimalRule::EitherSeparator) const;
    // 0 to 10: the largest k such that W1..Wk all exist and each is at least one pixel
    // at 300 dpi. A missing "W" + k ends the list even when later slots are set.
    int slotCount() const;

    // Signature area and pen (booth and print helper defaults).
    double signatureLeftMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("PPX", 0, rule); }
    double signatureTopMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("PPLY", 0, rule); }
    double signatureWidthMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("PPW", 50, rule); }
    double signatureHeightMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("PPH", 33, rule); }
    // "colorpen" as stored (default blue, 16711680); see penColour() for the drawing colour.
    int penColourStored() const { return integer("colorpen", 16711680); }
    // "sizepenP": the pen width as a fraction of the area width; nullopt when absent
    // (the caller then uses 1 / area width in pixels).
    std::optional<double> penWidthFraction(DecimalRule rule = DecimalRule::EitherSeparator) const;

    // Caption: "LTXT" ("#13" breaks lines), "LX" top, "LY" left, "LF", "LC", "LS".
    std::string captionText() const { return text("LTXT", ""); }
    double captionTopMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("LX", 0, rule); }
    double captionLeftMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("LY", 0, rule); }
    std::string captionFont() const { return text("LF", "Arial"); }
    int captionColour() const { return integer("LC", 0); }
    double captionSizeMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("LS", 10, rule); }

    // Logo: "LLOGO" relative to "patterns/", and its rectangle.
    std::string logoName() const { return text("LLOGO", ""); }
    double logoLeftMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("LLX", 0, rule); }
    double logoTopMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("LLY", 0, rule); }
    double logoWidthMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("LLW", 15, rule); }
    double logoHeightMm(DecimalRule rule = DecimalRule::EitherSeparator) const { return decimal("LLH", 10, rule); }

private:
    std::string m_prefix = kFrames;
    int m_number = 0;
    bool m_exists = false;
    std::unordered_map<std::string, std::string> m_values; // key in lower case, value
};

// Colour rules of the library. A Windows colour integer is 0x00BBGGRR.
struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const Rgb &) const = default;
};
Rgb colourToRgb(int colour);
int rgbToColour(Rgb rgb);
// What the editor stores for a chosen colour: pure green becomes 2412580, pure red 1645012.
int storableColour(int chosen);
// A pen colour as readers draw it: 0 becomes 1, pure green becomes red 0, green 250, blue 0.
int penColour(int stored);

// Millimetres to pixels: truncated (page, logo, caption, signature, thumbnails) or
// to the nearest integer with halves away from zero (slot geometry in composition).
int mmToPixelsTrunc(double mm, int dpi);
int mmToPixelsRound(double mm, int dpi);

// The thumbnail of entry n: program folder + prefix + "/thumb/img" + n + ".jpg", spelled
// as the folders exist on disk.
std::string thumbnailPath(const std::string &prefix, int entry);

// The entry whose thumbnail is the given path (compared without regard to case; "\" and
// "/" alike). When none matches, the number the walk reached: it names no section, so
// all of that entry's keys read their defaults.
int FindPatternByThumb(const std::string &prefix, const std::string &thumbnail);
int CountSlots(const std::string &prefix, int entry);
bool WantsSignature(const std::string &prefix, int entry);
// Numbers of the existing entries in walking order (gaps skipped, at most "count").
std::vector<int> ListEntries(const std::string &prefix);
// The box a thumbnail is made to fill where the size it is shown at is unknown: 300
// pixels wide, as high as the page's proportions ask.
inline constexpr Size kDefaultThumbnailBox{300, 0};
// The size of a page's thumbnail in a box: as large as fits with the page's proportions
// (a box height of 0 limits only the width).
Size thumbnailSize(int pageWidthMm, int pageHeightMm, Size box);

// Thumbnail paths of the entries offered to guests: "name" exists in the library folder
// and "ACTIVE" is on. A missing thumbnail is made first, in the box when one is given
// (the size the pages show it at), and so is one of another size than the box asks or
// that cannot be read; a failure is logged and the entry is still listed.
std::vector<std::string> ListActivePatterns(const std::string &prefix = kFrames, std::optional<Size> box = {});

// Draws and saves the booth's thumbnail of an entry (JPEG), sized by thumbnailSize.
void MakeThumbnail(int entry, const std::string &thumbnail, const std::string &prefix = kFrames,
                   Size box = kDefaultThumbnailBox);

} // namespace velano::imaging
