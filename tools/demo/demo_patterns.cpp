/*
 * Installs the sample patterns of a demo. Each PatternSpec's draw functions paint an overlay PNG
 * and, where given, a background JPEG into the frames folder, and a model photo is drawn if none
 * exists. One update of config.ini then writes an entry section per pattern and the section count.
 * Entries are matched to existing sections by their overlay name, so a rerun rewrites them in
 * place. Titles and thumbnails are written last, once the entry numbers are known.
 */
#include "demo_patterns.h"

#include "demo_canvas.h"
#include "demo_pictures.h"

#include "inifile.h"
#include "langtext.h"
#include "pattern_library.h"
#include "paths.h"
#include "settings.h"
#include "text.h"

#include <filesystem>
#include <stdexcept>

namespace velano::demo {
namespace fs = std::filesystem;

namespace {

using imaging::kFrames;
using imaging::kMaxEntries;

std::string section(int n)
{
    // No separator: entry 3 becomes kFrames followed by "3".
    return std::string(kFrames) + std::to_string(n);
}

// The entry that already shows this overlay, or the lowest free number; 0 when the
// library is full.
int entryFor(const IniDocument &config, const std::string &overlay)
{
    // The first pass looks for an existing section whose trimmed name equals the overlay, ignoring
    // case. The second pass takes the lowest unused number, so with sections 1, 2 and 4 a new
    // pattern gets 3.
    for (int n = 1; n <= kMaxEntries; ++n)
        if (config.hasSection(section(n)) && equalsNoCase(trim(config.value(section(n), "name").value_or("")), overlay))
            return n;
    for (int n = 1; n <= kMaxEntries; ++n)
        if (!config.hasSection(section(n)))
            return n;
    return 0;
}

void writeEntry(IniDocument &config, int n, const PatternSpec &spec)
{
    const std::string s = section(n);
    // Slot keys of an earlier layout of this entry go first, so the numbering stays
    // contiguous.
    for (int k = 1; k <= imaging::kMaxSlots; ++k)
        for (const char *key : {"X", "Y", "W", "H", "R"})
            config.removeKey(s, key + std::to_string(k));
    config.setValue(s, "name", spec.overlay);
    config.setValue(s, "namet", spec.background);
    config.setValue(s, "opis", spec.description);
    // The unnumbered W and H hold the page size in whole millimetres; the numbered W1, H1 and so
    // on are slot sizes, numbered from 1 in the order of spec.windows.
    config.setValue(s, "W", std::to_string(spec.widthMm));
    config.setValue(s, "H", std::to_string(spec.heightMm));
    config.setValue(s, "cut_width", spec.cutWidth ? "1" : "0");
    config.setValue(s, "Printername", "");
    config.setValue(s, "PaperName", "");
    config.setValue(s, "ACTIVE", "1");
    config.setValue(s, "write_fotoo", "0");
    for (size_t i = 0; i < spec.windows.size(); ++i) {
        const std::string k = std::to_string(i + 1);
        const SlotSpec &slot = spec.windows[i];
        config.setValue(s, "X" + k, formatDecimal(slot.x));
        config.setValue(s, "Y" + k, formatDecimal(slot.y));
        config.setValue(s, "W" + k, formatDecimal(slot.w));
        config.setValue(s, "H" + k, formatDecimal(slot.h));
        config.setValue(s, "R" + k, std::to_string(slot.r));
    }
}

int countEntries(const IniDocument &config)
{
    int count = 0;
    // Counts existing sections rather than taking the highest number, so with sections 1, 2 and 5
    // the count is 3.
    for (int n = 1; n <= kMaxEntries; ++n)
        count += config.hasSection(section(n)) ? 1 : 0;
    return count;
}

} // namespace

const std::vector<PatternSpec> &demoPatterns()
{
    // Built once on the first call and shared after that. Fields follow PatternSpec's order, and
    // each window is x, y, w, h in millimetres with an optional clockwise turn, as in the
    // postcard's 8 degrees.
    static const std::vector<PatternSpec> patterns = {
        {"velano-klasyczna.png",
         "",
         "Klasyczna",
         "Demo: one photo, landscape",
         152,
         102,
         false,
         {{10, 8, 132, 70}},
         drawClassicOverlay,
         nullptr},
        {"velano-cztery.png",
         "velano-cztery-tlo.jpg",
         "Cztery ujęcia",
         "Demo: four photos over a background",
         152,
         102,
         false,
         {{9, 8, 63, 38}, {80, 8, 63, 38}, {9, 51, 63, 38}, {80, 51, 63, 38}},
         drawFourOverlay,
         drawFourBackground},
        {"velano-pocztowka.png",
         "",
         "Pocztówka",
         "Demo: one tilted photo on a postcard",
         152,
         102,
         false,
         {{16, 17, 76, 57, 8}},
         drawPostcardOverlay,
         nullptr},
        {"velano-pasek.png",
         "",
         "Pasek",
         "Demo: photo strip, two strips per sheet",
         51,
         152,
         true,
         {{4, 6, 43, 32}, {4, 42, 43, 32}, {4, 78, 43, 32}},
         drawStripOverlay,
         nullptr},
    };
    return patterns;
}

std::vector<InstalledPattern> installDemoPatterns()
{
    const fs::path folder = resolvePath(kFrames);
    ensureFolder(folder);
    for (const PatternSpec &spec : demoPatterns()) {
        // Overlays keep alpha so their cut windows stay transparent in the PNG; backgrounds are
        // opaque because JPEG has no alpha channel.
        Canvas overlay(spec.widthMm, spec.heightMm, kOverlayDpi, true);
        spec.drawOverlay(overlay, spec);
        overlay.savePng((folder / spec.overlay).string());
        if (spec.drawBackground) {
            Canvas background(spec.widthMm, spec.heightMm, kOverlayDpi, false);
            spec.drawBackground(background, spec);
            background.saveJpeg((folder / spec.background).string());
        }
    }

    // The model photo goes where the thumbnails look for it, unless the operator has
    // put one there already.
    const std::string modelName =
        trim(getfieldbyini("imgthumb", "zdjecie-wzorcowe.png", false, kOptions, true, kSisterProduct));
    const fs::path model = resolvePath("lang_pol/patterns/" + modelName);
    std::error_code ec;
    // A failing check sets ec and returns false, which also leads to drawing the photo.
    if (!fs::exists(model, ec)) {
        ensureFolder(model.parent_path());
        drawModelPhoto(model.string());
    }

    std::vector<InstalledPattern> installed;
    IniFile(resolvePath("config.ini")).update([&](IniDocument &config) {
        // Cleared first so the list holds only what the last run of this callback wrote.
        installed.clear();
        for (const PatternSpec &spec : demoPatterns()) {
            const int n = entryFor(config, spec.overlay);
            if (n == 0)
                throw std::runtime_error("the frames library is full (1000 entries)");
            writeEntry(config, n, spec);
            installed.push_back({n, static_cast<int>(spec.windows.size()), "", spec.title});
        }
        // Written after all entries, so the count includes the ones just added.
        config.setValue(kFrames, "count", std::to_string(countEntries(config)));
    });

    for (InstalledPattern &pattern : installed) {
        setlangtext("lang_pol", "TITLE_" + section(pattern.entry), pattern.title);
        pattern.thumbnail = imaging::thumbnailPath(kFrames, pattern.entry);
        imaging::MakeThumbnail(pattern.entry, pattern.thumbnail, kFrames);
    }
    return installed;
}

} // namespace velano::demo
