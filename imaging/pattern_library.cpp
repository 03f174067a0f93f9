/*
 * Reads the picture libraries kept in "config.ini" and answers questions about their entries.
 * PatternEntry copies one entry's section into a map with lower-cased keys, and its accessors turn
 * the stored text into values, falling back to the readers' defaults. walkEntries is the shared
 * walk over entry numbers. The thumbnail lookup, the entry list and the active-pattern list are
 * all built on it, and the active-pattern list makes missing or stale thumbnails as it goes.
 * Colour and millimetre conversions follow the Windows 0x00BBGGRR layout and truncating or
 * rounding rules.
 */
#include "pattern_library.h"

#include "codecs.h"
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "text.h"

#include <algorithm>
#include <filesystem>

namespace velano::imaging {
namespace fs = std::filesystem;

namespace {

// Reads the file afresh on every call, so each public function below sees the current file but
// pays for a full parse.
IniDocument loadConfig()
{
    return IniFile(resolvePath("config.ini")).load();
}

// For example "FRAMES" and 12 give "FRAMES12".
std::string sectionName(const std::string &prefix, int number)
{
    return prefix + std::to_string(number);
}

// A path as the thumbnail walk compares it: "/" separators, normalised, lower case.
std::string comparable(const std::string &path)
{
    // For example "Frames\thumb\img3.jpg" becomes the program folder followed by
    // "frames/thumb/img3.jpg", all lower case.
    std::string p = replaceAll(path, "\\", "/");
    if (p.empty() || p.front() != '/')
        p = programFolder() + p;
    return toLowerAscii(fs::path(p).lexically_normal().string());
}

std::string plainThumbnailPath(const std::string &prefix, int entry)
{
    // Built by plain concatenation, not through resolvePath. It is used only for comparison, where
    // case does not matter.
    return programFolder() + prefix + "/thumb/img" + std::to_string(entry) + ".jpg";
}

int entryCount(const IniDocument &config, const std::string &prefix)
{
    // A missing or non-numeric "count" gives 0, so a walk then visits nothing.
    return parseInt(config.value(prefix, "count").value_or(""), 0);
}

// Walks the entry numbers 1..1000 and calls visit(n) for existing sections until "count"
// of them were seen or visit returns true; returns the number where the walk stopped.
template <typename Visit> int walkEntries(const IniDocument &config, const std::string &prefix, Visit visit)
{
    const int count = entryCount(config, prefix);
    int n = 1;
    // seen starts at 1, so exactly "count" sections are visited. With count 2 and sections 1, 4
    // and 5, it visits 1 and 4 and returns 5, a number that names an existing section.
    int seen = 1;
    while (seen <= count && n <= kMaxEntries) {
        if (config.hasSection(sectionName(prefix, n))) {
            if (visit(n))
                return n;
            ++seen;
        }
        ++n;
    }
    // When the walk runs out of numbers this is kMaxEntries + 1, that is 1001.
    return n;
}

// A thumbnail is made when it is missing, and, when the size it is shown at is known,
// when it has another size or cannot be read.
bool thumbnailWanted(const std::string &thumbnail, const PatternEntry &entry, std::optional<Size> box)
{
    // Filesystem errors set ec instead of throwing, so a thumbnail that cannot be checked counts
    // as missing.
    std::error_code ec;
    if (!fs::exists(thumbnail, ec))
        return true;
    // Without a box an existing thumbnail is kept, whatever its size.
    if (!box)
        return false;
    const Size wanted = thumbnailSize(entry.pageWidthMm(), entry.pageHeightMm(), *box);
    try {
        const JpegInfo info = readJpegInfo(thumbnail);
        return info.width != wanted.width || info.height != wanted.height;
    } catch (const std::exception &) {
        // An unreadable JPEG is remade rather than reported.
        return true;
    }
}

} // namespace

PatternEntry::PatternEntry(std::string prefix, int number, const IniDocument &config)
    : m_prefix(std::move(prefix)), m_number(number)
{
    const std::string section = sectionName(m_prefix, m_number);
    // For an absent section the map stays empty, so every accessor returns its default.
    m_exists = config.hasSection(section);
    if (!m_exists)
        return;
    // One pass over the section: a look-up per key would walk the file once per key.
    for (auto &[key, value] : config.entries(section))
        m_values.emplace(toLowerAscii(key), std::move(value));
}

PatternEntry PatternEntry::load(const std::string &prefix, int number)
{
    // Code that reads many entries should build them from one shared IniDocument, as
    // ListActivePatterns does.
    return PatternEntry(prefix, number, loadConfig());
}

std::optional<std::string> PatternEntry::find(const std::string &key) const
{
    const auto it = m_values.find(toLowerAscii(key));
    return it == m_values.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::string PatternEntry::text(const std::string &key, const std::string &defaultValue) const
{
    // An empty value counts as missing, as everywhere in the settings store.
    const std::optional<std::string> value = find(key);
    // Only a truly empty value falls back. Whitespace is returned as stored, which is why callers
    // trim overlayName's " " default.
    return value && !value->empty() ? *value : defaultValue;
}

int PatternEntry::integer(const std::string &key, int defaultValue) const
{
    const std::optional<std::string> value = find(key);
    if (!value || value->empty())
        return defaultValue;
    // Text that is not a number gives 0, not defaultValue. For example "abc" gives 0.
    return parseInt(*value, 0);
}

double PatternEntry::decimal(const std::string &key, double defaultValue, DecimalRule rule) const
{
    const std::optional<std::string> value = find(key);
    // Whitespace-only text counts as missing. Under SystemSeparatorOnly any '.' gives the default:
    // "12.5" with default 15 gives 15. Text that fails to parse also gives the default, while
    // EitherSeparator gives 0 for it.
    if (!value || trim(*value).empty())
        return defaultValue;
    if (rule == DecimalRule::EitherSeparator)
        return parseDecimal(*value, 0.0);
    if (value->find('.') != std::string::npos)
        return defaultValue;
    return parseDecimal(*value, defaultValue);
}

bool PatternEntry::flag(const std::string &key, bool defaultValue) const
{
    const std::optional<std::string> value = find(key);
    if (!value || value->empty())
        return defaultValue;
    // The value is trimmed before isOn, so " 1 " reads like "1".
    return isOn(trim(*value));
}

SlotMm PatternEntry::slot(int k, DecimalRule rule) const
{
    const std::string n = std::to_string(k);
    SlotMm slot;
    // These defaults repeat SlotMm's member initialisers.
    slot.x = decimal("X" + n, 15, rule);
    slot.y = decimal("Y" + n, 10, rule);
    slot.w = decimal("W" + n, 15, rule);
    slot.h = decimal("H" + n, 10, rule);
    slot.r = integer("R" + n, 0);
    return slot;
}

int PatternEntry::slotCount() const
{
    int count = 0;
    for (int k = 1; k <= kMaxSlots; ++k) {
        const std::optional<std::string> width = find("W" + std::to_string(k));
        if (!width || trim(*width).empty())
            break;
        // A width under one pixel ends the count. For example W1=40 and W2=0.05: 0.05*300/25.4 =
        // 0.59 truncates to 0, so the count is 1.
        if (mmToPixelsTrunc(parseDecimal(*width, 0.0), kSlotCountingDpi) < 1)
            break;
        count = k;
    }
    return count;
}

std::optional<double> PatternEntry::penWidthFraction(DecimalRule rule) const
{
    // Same separator rules as decimal(), but absence gives nullopt. Under SystemSeparatorOnly a
    // negative or unparseable value is also nullopt.
    const std::optional<std::string> value = find("sizepenP");
    if (!value || trim(*value).empty())
        return std::nullopt;
    if (rule == DecimalRule::EitherSeparator)
        return parseDecimal(*value, 0.0);
    if (value->find('.') != std::string::npos)
        return std::nullopt;
    const double fraction = parseDecimal(*value, -1.0);
    return fraction < 0 ? std::nullopt : std::optional<double>(fraction);
}

Rgb colourToRgb(int colour)
{
    // The low byte is red. The pen default 16711680 (0xFF0000) gives r 0, g 0, b 255.
    return Rgb{static_cast<unsigned char>(colour & 0xff), static_cast<unsigned char>((colour >> 8) & 0xff),
               static_cast<unsigned char>((colour >> 16) & 0xff)};
}

int rgbToColour(Rgb rgb)
{
    // The inverse of colourToRgb: channels are promoted to int before shifting.
    return rgb.r | (rgb.g << 8) | (rgb.b << 16);
}

int storableColour(int chosen)
{
    // A chosen key colour is replaced, so the stored value never equals kKeyColour.
    if (chosen == kKeyColour)
        return 2412580;
    if (chosen == 255)
        return 1645012;
    return chosen;
}

int penColour(int stored)
{
    if (stored == 0)
        return 1;
    // A stored key colour is drawn as green 250, so strokes never carry the key colour's exact
    // value.
    if (stored == kKeyColour)
        return rgbToColour({0, 250, 0});
    return stored;
}

int mmToPixelsTrunc(double mm, int dpi)
{
    // For example 102 mm at 300 dpi is 1204.72, which truncates to 1204, while mmToPixelsRound
    // gives 1205.
    return static_cast<int>(truncToInt(mm * dpi / 25.4));
}

int mmToPixelsRound(double mm, int dpi)
{
    return static_cast<int>(roundHalfAway(mm * dpi / 25.4));
}

std::string thumbnailPath(const std::string &prefix, int entry)
{
    // Goes through resolvePath, so the result is spelled as the folders exist on disk.
    return resolvePath(prefix + "/thumb/img" + std::to_string(entry) + ".jpg").string();
}

int FindPatternByThumb(const std::string &prefix, const std::string &thumbnail)
{
    const IniDocument config = loadConfig();
    const std::string wanted = comparable(thumbnail);
    bool found = false;
    // The lambda records whether the entry matched and stops the walk on the first match.
    int n = walkEntries(config, prefix, [&](int entry) {
        found = comparable(plainThumbnailPath(prefix, entry)) == wanted;
        return found;
    });
    // An unknown thumbnail must never pick an existing entry: when the walk stopped on
    // one (a "count" smaller than the sections present), move on to a free number.
    while (!found && n <= kMaxEntries && config.hasSection(sectionName(prefix, n)))
        ++n;
    // With every number from 1 to 1000 taken, this is 1001, outside the entry range.
    return n;
}

int CountSlots(const std::string &prefix, int entry)
{
    // Each call parses the whole config again.
    return PatternEntry::load(prefix, entry).slotCount();
}

bool WantsSignature(const std::string &prefix, int entry)
{
    return PatternEntry::load(prefix, entry).wantsSignature();
}

std::vector<int> ListEntries(const std::string &prefix)
{
    std::vector<int> entries;
    walkEntries(loadConfig(), prefix, [&](int entry) {
        entries.push_back(entry);
        // Returning false keeps the walk going until "count" entries are seen.
        return false;
    });
    return entries;
}

std::vector<std::string> ListActivePatterns(const std::string &prefix, std::optional<Size> box)
{
    // Parsed once and shared by every PatternEntry built in the walk below.
    const IniDocument config = loadConfig();
    std::vector<std::string> thumbnails;
    walkEntries(config, prefix, [&](int n) {
        const PatternEntry entry(prefix, n, config);
        const std::string name = trim(entry.overlayName());
        std::error_code ec;
        // A blank name (the " " default trims to empty), an inactive entry, or an overlay file
        // that is missing or cannot be checked skips the entry.
        if (name.empty() || !entry.active() || !fs::is_regular_file(resolvePath(prefix + "/" + name), ec))
            return false;
        const std::string thumbnail = thumbnailPath(prefix, n);
        if (thumbnailWanted(thumbnail, entry, box)) {
            try {
                // Without a box the thumbnail fills kDefaultThumbnailBox, 300 pixels wide.
                MakeThumbnail(n, thumbnail, prefix, box.value_or(kDefaultThumbnailBox));
            } catch (const std::exception &error) {
                // A failed thumbnail is logged only; its path is still listed below.
                addtolog("thumbnail " + thumbnail + ": " + error.what());
            }
        }
        thumbnails.push_back(thumbnail);
        return false;
    });
    return thumbnails;
}

} // namespace velano::imaging
