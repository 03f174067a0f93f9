#pragma once

// The editor's operations on whole entries of the pattern libraries: adding, copying,
// deleting, (de)activating, and the counts the window fixes at load. Every write is one
// locked read-modify-write of "config.ini", so the booth never sees half an entry.
#include "pattern_library.h"

#include <optional>
#include <string>
#include <vector>

namespace velano::admin {

using imaging::SlotMm;

// An entry's section name split into its library prefix and number ("FRAMES7").
struct EntryName {
    std::string prefix;
    int number = 0;
    std::string section() const { return prefix + std::to_string(number); }
};
// nullopt for a name that is not one of the three prefixes followed by 1..1000.
std::optional<EntryName> parseEntryName(const std::string &section);
// The library folder of a prefix, spelled as it exists on disk.
std::string libraryFolder(const std::string &prefix);
// Whether the entry's section exists ("Szablon" also names the first entry of an empty
// library, which does not).
bool entryExists(const std::string &section);
// The entry's thumbnail (FRAMES/thumb/img7.jpg).
std::string entryThumbnail(const EntryName &name);

// Takes the lowest number 1..1000 whose section does not exist and counts it in the
// library's "count"; 0, with nothing changed, when all are taken.
int reserveEntryNumber(IniDocument &config, const std::string &prefix);

// The parameters asked for by the dialog "Parametry" (Tparform).
enum class PageChoice { Landscape152x102 = 0, Strip51x152 = 1, Custom = 2 };
struct NewEntryParams {
    PageChoice size = PageChoice::Landscape152x102;
    int customWidth = 80; // 1..1000 mm
    int customHeight = 80;
    int areas = 1;       // 1..20
    std::string picture; // file name in the library folder (imported already); may be empty
};
struct PageSize {
    int width = 152;
    int height = 102;
    bool cutWidth = false;
};
PageSize pageSizeFor(const NewEntryParams &params);
// The default layout of k photo areas on a page of that width: 42 x 31 mm each, 5 mm
// apart, a new row 10 mm lower whenever the running position passes the page's width.
std::vector<SlotMm> defaultAreas(int pageWidthMm, int count);

// Creates the entry (lowest free number, "count" + 1) and its thumbnail; returns its
// section name. std::runtime_error when all 1000 numbers are taken.
std::string AddEntry(const std::string &prefix, const NewEntryParams &params);

// Copies an entry with everything the details page stores into the lowest free number,
// makes its thumbnail and returns the new section name.
std::string CopyEntry(const std::string &section);

// Refused while the library's "count" is below 2: returns the message key "message8" and
// changes nothing. Otherwise deletes the thumbnail, decreases "count" and erases the
// section (picture files stay) and returns nullopt.
std::optional<std::string> DeleteEntry(const std::string &section);

// "ACTIVE" of the entry, written at once.
void SetEntryActive(const std::string &section, bool active);

// The libraries a mode lists, in list order: backgrounds, frames, identifiers (booth
// mode), frames only (mirror mode).
std::vector<std::string> listedLibraries(bool mirrorMode);

// At window load: each library's "count" becomes the number of its sections that exist
// (a library with none gets count 1). Returns the template list: every existing section
// of the listed libraries, plus prefix + "1" for an empty library that is offered.
std::vector<std::string> normaliseCounts(bool mirrorMode);

} // namespace velano::admin
