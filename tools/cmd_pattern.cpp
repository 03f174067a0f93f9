// The pattern editor from the command line: the same core as the page "Tła i Ramki", for
// operators' scripts and tests.
#include "tool_command.h"

#include "codecs.h"
#include "editor_thumbnail.h"
#include "inifile.h"
#include "paths.h"
#include "pattern_editor.h"
#include "pattern_entries.h"
#include "pattern_imports.h"
#include "text.h"

#include <iostream>

namespace velano::tool {
namespace {

using namespace velano::admin;

std::string libraryPrefix(const std::string &word)
{
    // The match ignores case, and the constant's own spelling is returned rather than the typed
    // word, so later comparisons such as prefix == imaging::kBackgrounds hold.
    for (const char *prefix : {imaging::kFrames, imaging::kBackgrounds, imaging::kIdentifiers})
        if (equalsNoCase(word, prefix))
            return prefix;
    throw UsageError("the library must be FRAMES, BACKGROUND or IDENTYF: " + word);
}

EntryName entryName(const std::string &word)
{
    // Text that does not parse as an entry name is a usage error, while a well-formed name with no
    // section in config.ini is a runtime error.
    const std::optional<EntryName> name = parseEntryName(word);
    if (!name)
        throw UsageError("not a pattern entry: " + word);
    if (!IniFile(resolvePath("config.ini")).load().hasSection(name->section()))
        throw std::runtime_error("no such entry: " + name->section());
    return *name;
}

int number(const std::string &text, const std::string &what, int low, int high)
{
    // The fallback of low - 1 makes unreadable text fail the range check; for example, "abc" with
    // a range of 1 to 20 parses as 0 and is rejected.
    const int value = parseInt(text, low - 1);
    if (value < low || value > high)
        throw UsageError(what + " must be " + std::to_string(low) + " to " + std::to_string(high) + ": " + text);
    return value;
}

// "152x102", "51x152" or any "WxH" in millimetres.
void parseSize(const std::string &size, NewEntryParams &params)
{
    // Only the two exact preset strings select a preset. "152X102" with a capital X falls through
    // to Custom, with a width of 152 and a height of 102.
    if (size == "152x102") {
        params.size = PageChoice::Landscape152x102;
        return;
    }
    if (size == "51x152") {
        params.size = PageChoice::Strip51x152;
        return;
    }
    // The search runs on a lowercased copy, which has the same length, so the index also splits
    // the original text: "100X150" gives 100 and 150.
    const size_t x = toLowerAscii(size).find('x');
    if (x == std::string::npos)
        throw UsageError("--size must be WxH in millimetres: " + size);
    params.size = PageChoice::Custom;
    params.customWidth = number(size.substr(0, x), "the page width", 1, 1000);
    params.customHeight = number(size.substr(x + 1), "the page height", 1, 1000);
}

Registration
    listCommand({"pattern list", "pattern list   (per entry: section, active, WxH, areas, printer)", [](Args &args) {
                     args.finish();
                     // config.ini is loaded once and shared by every entry. Backgrounds are listed
                     // first, then frames, then identifiers.
                     const IniDocument config = IniFile(resolvePath("config.ini")).load();
                     for (const char *prefix : {imaging::kBackgrounds, imaging::kFrames, imaging::kIdentifiers})
                         for (int n : imaging::ListEntries(prefix)) {
                             const imaging::PatternEntry entry(prefix, n, config);
                             std::cout << prefix << n << "\t" << (entry.active() ? 1 : 0) << "\t" << entry.pageWidthMm()
                                       << "x" << entry.pageHeightMm() << "\t" << entry.slotCount() << "\t"
                                       << entry.printerName() << "\n";
                         }
                     return 0;
                 }});

Registration addCommand(
    {"pattern add",
     "pattern add FRAMES|BACKGROUND|IDENTYF --size 152x102|51x152|WxH --areas K [--picture FILE]   (prints the new "
     "section)",
     [](Args &args) {
         NewEntryParams params;
         // Without options, a new entry is 152x102 with one area.
         parseSize(args.option("--size").value_or("152x102"), params);
         params.areas = number(args.option("--areas").value_or("1"), "--areas", 1, 20);
         const std::optional<std::string> picture = args.option("--picture");
         const std::string prefix = libraryPrefix(args.take("library"));
         args.finish();
         // The picture is imported into the library before the entry is added. For a background it
         // is then fitted to the page size that params describes.
         if (picture) {
             const std::optional<std::string> stored = importNewEntryPicture(prefix, *picture);
             if (!stored)
                 throw UsageError("this library does not take that kind of picture: " + *picture);
             params.picture = *stored;
             if (prefix == imaging::kBackgrounds) {
                 const PageSize page = pageSizeFor(params);
                 fitBackgroundToPage(prefix, params.picture, page.width, page.height);
             }
         }
         std::cout << AddEntry(prefix, params) << "\n";
         return 0;
     }});

Registration copyCommand({"pattern copy", "pattern copy NAME   (prints the copy's section)", [](Args &args) {
                              const EntryName name = entryName(args.take("entry"));
                              args.finish();
                              std::cout << CopyEntry(name.section()) << "\n";
                              return 0;
                          }});

Registration deleteCommand({"pattern delete", "pattern delete NAME   (a refusal prints the message key, exit 1)",
                            [](Args &args) {
                                const EntryName name = entryName(args.take("entry"));
                                args.finish();
                                // A refusal goes to standard output, not to the error stream, and
                                // gives exit 1 with no exception.
                                if (const std::optional<std::string> refusal = DeleteEntry(name.section())) {
                                    std::cout << *refusal << "\n";
                                    return 1;
                                }
                                return 0;
                            }});

Registration activeCommand({"pattern active", "pattern active NAME 1|0", [](Args &args) {
                                const EntryName name = entryName(args.take("entry"));
                                const std::string state = args.take("1 or 0");
                                args.finish();
                                // Only the exact strings "1" and "0" are accepted.
                                if (state != "1" && state != "0")
                                    throw UsageError("the state must be 1 or 0: " + state);
                                SetEntryActive(name.section(), state == "1");
                                return 0;
                            }});

Registration thumbnailCommand({"pattern thumbnail", "pattern thumbnail NAME   (prints the thumbnail's path and WxH)",
                               [](Args &args) {
                                   const EntryName name = entryName(args.take("entry"));
                                   args.finish();
                                   // The thumbnail is made first, and its JPEG is then read back
                                   // for the printed width and height.
                                   MakeEditorThumbnail(name);
                                   const std::string path = entryThumbnail(name);
                                   const imaging::JpegInfo info = imaging::readJpegInfo(path);
                                   std::cout << path << "\t" << info.width << "x" << info.height << "\n";
                                   return 0;
                               }});

Registration layoutCommand(
    {"pattern layout",
     "pattern layout NAME [--zoom]   (surface WxH, then per area: number, MyLeft MyTop MyWidth MyHeight Angle, bounds)",
     [](Args &args) {
         const bool zoom = args.flag("--zoom");
         const EntryName name = entryName(args.take("entry"));
         args.finish();
         // --zoom opens the entry at kZoomScale instead of kOpenScale, which changes the printed
         // coordinates.
         const EditorEntry entry = OpenEntry(name.section(), zoom ? kZoomScale : kOpenScale);
         const LayoutModel &layout = entry.layout;
         std::cout << "surface\t" << layout.surfaceWidth() << "x" << layout.surfaceHeight() << "\n";
         for (const auto &[slot, area] : layout.areas()) {
             const PixelRect b = area.bounds();
             std::cout << slot << "\t" << area.left << " " << area.top << " " << area.width << " " << area.height << " "
                       << area.angle << "\t" << b.left << " " << b.top << " " << b.width << " " << b.height << "\n";
         }
         return 0;
     }});

Registration generateCommand({"pattern generate", "pattern generate NAME ROWS COLS   (the areas become the grid)",
                              [](Args &args) {
                                  const EntryName name = entryName(args.take("entry"));
                                  // Each side may be up to 625, so the product is checked
                                  // separately: 30 by 30 passes both range checks and gives 900,
                                  // which is then compared with kMaxAreas. The product cannot
                                  // overflow, since it is at most 390625.
                                  const int rows = number(args.take("rows"), "ROWS", 1, 625);
                                  const int columns = number(args.take("columns"), "COLS", 1, 625);
                                  args.finish();
                                  if (rows * columns > kMaxAreas)
                                      throw UsageError("at most 625 areas");
                                  // The grid replaces the areas in memory, is stored, and only
                                  // then is the thumbnail remade, so the thumbnail shows the
                                  // stored layout.
                                  EditorEntry entry = OpenEntry(name.section(), kOpenScale);
                                  entry.layout.generateAreas(rows, columns);
                                  StoreEntry(entry, false);
                                  MakeEditorThumbnail(name);
                                  return 0;
                              }});

} // namespace
} // namespace velano::tool
