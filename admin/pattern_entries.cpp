/*
 * Works on whole entries in "config.ini". Each library prefix names a section that holds its
 * "count", and the entries are sections named prefix plus number. Writers go through
 * config().update, so reserving a number, changing count and writing or erasing a section happen
 * in one document change. Thumbnails are made after the update returns. normaliseCounts rebuilds
 * every count from the sections actually present.
 */
#include "pattern_entries.h"

#include "editor_thumbnail.h"
#include "inifile.h"
#include "paths.h"
#include "pattern_editor.h"
#include "text.h"

#include <filesystem>
#include <stdexcept>

namespace velano::admin {
namespace fs = std::filesystem;
using imaging::kBackgrounds;
using imaging::kFrames;
using imaging::kIdentifiers;
using imaging::kMaxEntries;

namespace {

IniFile config()
{
    return IniFile(resolvePath("config.ini"));
}

int countOf(const IniDocument &doc, const std::string &prefix)
{
    // A missing count reads as 0.
    return parseInt(trim(doc.value(prefix, "count").value_or("0")), 0);
}

} // namespace

// The prefix matches without regard to case, and one to four digits must follow, which keeps stoi
// in range; then 1..kMaxEntries is checked. E.g. "frames0012" yields the prefix constant with 12,
// while the bare prefix or a prefix followed by a letter yields nullopt.
std::optional<EntryName> parseEntryName(const std::string &section)
{
    for (const char *prefix : {kFrames, kBackgrounds, kIdentifiers}) {
        const std::string p = prefix;
        if (section.size() <= p.size() || !equalsNoCase(section.substr(0, p.size()), p))
            continue;
        const std::string digits = section.substr(p.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 4)
            return std::nullopt;
        const int n = std::stoi(digits);
        if (n < 1 || n > kMaxEntries)
            return std::nullopt;
        return EntryName{p, n};
    }
    return std::nullopt;
}

std::string libraryFolder(const std::string &prefix)
{
    return resolvePath(prefix).string() + "/";
}

bool entryExists(const std::string &section)
{
    const std::optional<EntryName> name = parseEntryName(section);
    return name && config().load().hasSection(name->section());
}

std::string entryThumbnail(const EntryName &name)
{
    return imaging::thumbnailPath(name.prefix, name.number);
}

// Gaps are reused: with sections 1, 2 and 4 the result is 3. count is raised by one, not set to n,
// so it follows the number of entries rather than the highest number.
int reserveEntryNumber(IniDocument &doc, const std::string &prefix)
{
    for (int n = 1; n <= kMaxEntries; ++n)
        if (!doc.hasSection(prefix + std::to_string(n))) {
            doc.setValue(prefix, "count", std::to_string(countOf(doc, prefix) + 1));
            return n;
        }
    return 0;
}

PageSize pageSizeFor(const NewEntryParams &params)
{
    switch (params.size) {
    case PageChoice::Landscape152x102:
        return {152, 102, false};
    case PageChoice::Strip51x152:
        return {51, 152, true};
    case PageChoice::Custom:
        break;
    }
    return {params.customWidth, params.customHeight, false};
}

// Each area moves 5 mm right. On a 152 mm page x runs 5, 10, ..., 150; then 155 passes 152, so the
// next area starts at x 5, 10 mm lower. Three areas sit at (5,5), (10,5) and (15,5).
std::vector<SlotMm> defaultAreas(int pageWidthMm, int count)
{
    std::vector<SlotMm> areas;
    double x = 5, y = 5;
    for (int j = 0; j < count; ++j) {
        areas.push_back(SlotMm{x, y, 42, 31, 0});
        x += 5;
        if (x > pageWidthMm) {
            y += 10;
            x = 5;
        }
    }
    return areas;
}

std::string AddEntry(const std::string &prefix, const NewEntryParams &params)
{
    const PageSize page = pageSizeFor(params);
    EntryName name{prefix, 0};
    // The new section is filled in the same update that reserves its number; the thumbnail is made
    // from the stored keys only after the update.
    config().update([&](IniDocument &doc) {
        name.number = reserveEntryNumber(doc, prefix);
        if (name.number == 0)
            return;
        const std::string section = name.section();
        doc.setValue(section, "W", std::to_string(page.width));
        doc.setValue(section, "H", std::to_string(page.height));
        doc.setValue(section, "cut_width", page.cutWidth ? "1" : "0");
        const std::vector<SlotMm> areas = defaultAreas(page.width, params.areas);
        for (size_t j = 0; j < areas.size(); ++j) {
            const std::string k = std::to_string(j + 1);
            doc.setValue(section, "X" + k, formatDecimal(areas[j].x));
            doc.setValue(section, "Y" + k, formatDecimal(areas[j].y));
            doc.setValue(section, "W" + k, formatDecimal(areas[j].w));
            doc.setValue(section, "H" + k, formatDecimal(areas[j].h));
        }
        doc.setValue(section, "Printername", "");
        doc.setValue(section, "PaperName", "");
        // Identifier entries keep their picture under namet, the other libraries under name; the
        // key is set only when it is not already present.
        const char *pictureKey = prefix == kIdentifiers ? "namet" : "name";
        if (!doc.value(section, pictureKey))
            doc.setValue(section, pictureKey, params.picture);
    });
    if (name.number == 0)
        throw std::runtime_error("the library " + prefix + " has no free entry number");
    MakeEditorThumbnail(name);
    return name.section();
}

std::string CopyEntry(const std::string &section)
{
    // Going through OpenEntry and storeAsNewEntry carries over the keys writeEntryKeys stores, at
    // the opening scale; picture files are shared, not copied.
    EditorEntry entry = OpenEntry(section, kOpenScale);
    const std::optional<EntryName> copy = storeAsNewEntry(entry);
    if (!copy)
        throw std::runtime_error("the library " + entry.name.prefix + " has no free entry number");
    MakeEditorThumbnail(*copy);
    return copy->section();
}

std::optional<std::string> DeleteEntry(const std::string &section)
{
    const std::optional<EntryName> name = parseEntryName(section);
    if (!name)
        throw std::invalid_argument("not a pattern entry: " + section);
    bool refused = false;
    config().update([&](IniDocument &doc) {
        const int count = countOf(doc, name->prefix);
        // A refused delete leaves count at 1 or more, so every library keeps at least one counted
        // entry. The thumbnail removal ignores a missing file through the error_code.
        if (count < 2) {
            refused = true;
            return;
        }
        std::error_code ec;
        fs::remove(entryThumbnail(*name), ec);
        doc.setValue(name->prefix, "count", std::to_string(count - 1));
        doc.removeSection(name->section());
    });
    if (refused)
        return std::string("message8");
    return std::nullopt;
}

void SetEntryActive(const std::string &section, bool active)
{
    config().write(section, "ACTIVE", active ? "1" : "0");
}

std::vector<std::string> listedLibraries(bool mirrorMode)
{
    if (mirrorMode)
        return {kFrames};
    return {kBackgrounds, kFrames, kIdentifiers};
}

std::vector<std::string> normaliseCounts(bool mirrorMode)
{
    std::vector<std::string> templates;
    // Counts are fixed for all three libraries even in mirror mode, where only frames are offered.
    // E.g. sections FRAMES1 and FRAMES3 give count 2 and both as templates. An empty library gets
    // count 1 and, when offered, its first section name as a template, though that section does
    // not exist.
    config().update([&](IniDocument &doc) {
        for (const char *prefix : {kFrames, kBackgrounds, kIdentifiers}) {
            const bool offered = prefix == std::string(kFrames) || !mirrorMode;
            int existing = 0;
            for (int n = 1; n <= kMaxEntries; ++n) {
                const std::string section = prefix + std::to_string(n);
                if (!doc.hasSection(section))
                    continue;
                ++existing;
                if (offered)
                    templates.push_back(section);
            }
            doc.setValue(prefix, "count", std::to_string(existing == 0 ? 1 : existing));
            if (existing == 0 && offered)
                templates.push_back(std::string(prefix) + "1");
        }
    });
    return templates;
}

} // namespace velano::admin
