/*
 * Loads one pattern entry from "config.ini" into an EditorEntry and writes it back. OpenEntry
 * reads each key through SectionReader and turns millimetres into preview pixels with the entry's
 * LayoutModel. StoreEntry and storeAsNewEntry both write through writeEntryKeys inside a single
 * IniFile update, converting back by the entry's current page size. With the thumbnail flag,
 * StoreEntry checks the picture and removes the old thumbnails before writing, and builds the
 * thumbnail again afterwards.
 */
#include "pattern_editor.h"

#include "codecs.h"
#include "editor_thumbnail.h"
#include "inifile.h"
#include "langtext.h"
#include "paths.h"
#include "text.h"

#include <filesystem>
#include <stdexcept>

namespace velano::admin {
namespace fs = std::filesystem;
using imaging::kIdentifiers;
using imaging::kMaxSlots;
using imaging::storableColour;

namespace {

// The language folder that holds the entries' titles.
constexpr const char *kTitleFolder = "lang_pol";

// One section read with the editor's defaults.
class SectionReader {
public:
    // A present key is parsed with 0 as the second argument of parseInt or parseDecimal, so the
    // caller's fallback applies only to a missing key; flag is true only for exactly "1".
    SectionReader(const IniDocument &doc, std::string section) : m_doc(doc), m_section(std::move(section)) {}
    std::string text(const std::string &key, const std::string &fallback = "") const
    {
        return m_doc.value(m_section, key).value_or(fallback);
    }
    int integer(const std::string &key, int fallback) const
    {
        const auto v = m_doc.value(m_section, key);
        return v ? parseInt(trim(*v), 0) : fallback;
    }
    double decimal(const std::string &key, double fallback) const
    {
        const auto v = m_doc.value(m_section, key);
        return v ? parseDecimal(trim(*v), 0) : fallback;
    }
    bool flag(const std::string &key, bool fallback) const
    {
        const auto v = m_doc.value(m_section, key);
        return v ? trim(*v) == "1" : fallback;
    }

private:
    const IniDocument &m_doc;
    std::string m_section;
};

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool isFile(const fs::path &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string bool01(bool on)
{
    return on ? "1" : "0";
}

// Every key the details page stores, into the section of the given name.
void writeEntryKeys(IniDocument &doc, const EditorEntry &e, const std::string &section)
{
    const LayoutModel &layout = e.layout;
    // Pixels go back to millimetres by e.widthMm and e.heightMm, the size shown now, which may
    // differ from the size the surface was opened with.
    const auto mmX = [&](int px) { return formatDecimal(layout.toMmX(px, e.widthMm)); };
    const auto mmY = [&](int px) { return formatDecimal(layout.toMmY(px, e.heightMm)); };
    const auto set = [&](const std::string &key, const std::string &value) { doc.setValue(section, key, value); };

    set("W", std::to_string(e.widthMm));
    set("H", std::to_string(e.heightMm));
    set("name", e.picture);
    set("opis", e.opis);
    set("cut_width", bool01(e.cutWidth));
    set("namet", e.background);
    set("Printername", e.printer);
    set("PaperName", e.paper);
    set("ACTIVE", bool01(e.active));

    // The photo areas numbered 1, 2, ... without gaps, in slot order.
    for (int k = 1; k <= kMaxSlots; ++k)
        for (const char *letter : {"X", "Y", "H", "W", "R"})
            doc.removeKey(section, letter + std::to_string(k));
    // The loop above removed the keys of every slot, so an entry that lost areas leaves no stale
    // numbers. k then renumbers the remaining areas from 1 in slot order: areas in slots 2 and 5
    // are stored as 1 and 2.
    int k = 0;
    for (const auto &[slot, area] : layout.areas()) {
        if (++k > kMaxSlots)
            break;
        // Angles below -1 are stored plus 360 (-90 becomes 270); -1 and above are written
        // unchanged.
        const std::string n = std::to_string(k);
        set("X" + n, mmX(area.left));
        set("Y" + n, mmY(area.top));
        set("H" + n, mmY(area.height));
        set("W" + n, mmX(area.width));
        set("R" + n, std::to_string(area.angle < -1 ? area.angle + 360 : area.angle));
    }

    // sizepenP keeps the pen size as a fraction of the signature width (0 for a zero width).
    // OpenEntry scales it to the width at its own scale: pen 3 on 150 px stores 0.02, which on 375
    // px gives 7.5, rounded to 8.
    const SignatureOverlay &sig = e.signature;
    set("PPLY", mmY(sig.top));
    set("PPX", mmX(sig.left));
    set("PPW", mmX(sig.width));
    set("PPH", mmY(sig.height));
    set("sizepenP", formatDecimal(sig.width > 0 ? static_cast<double>(sig.penSize) / sig.width : 0.0));
    set("colorpen", std::to_string(storableColour(sig.colour)));
    set("sizepen", std::to_string(sig.penSize));
    set("write_fotoo", bool01(sig.show));

    const CodeOverlay &code = e.code;
    set("CODE", bool01(code.show));
    // CODELX holds the top, converted vertically, and CODELY the left; OpenEntry reads them the
    // same way, as it does LX and LY for the caption.
    if (code.show) {
        set("CODELX", mmY(code.top));
        set("CODELY", mmX(code.left));
        set("CODELF", code.font);
        set("CODELC", std::to_string(storableColour(code.colour)));
        set("CODELS", mmX(code.size));
    } else {
        // Hiding the code deletes its keys, so OpenEntry falls back to Arial, 65535 and 5 mm when
        // the code is shown again.
        for (const char *key : {"CODELX", "CODELY", "CODELF", "CODELC", "CODELS"})
            doc.removeKey(section, key);
    }

    const CaptionOverlay &cap = e.caption;
    // A caption exists only while it has text; empty text drops all seven keys.
    if (!cap.text.empty()) {
        set("LX", mmY(cap.top));
        set("LY", mmX(cap.left));
        set("LTXT", cap.text);
        set("LF", cap.font);
        set("LFCHARSET", std::to_string(cap.charset));
        set("LC", std::to_string(storableColour(cap.colour)));
        set("LS", mmX(cap.size));
    } else {
        for (const char *key : {"LX", "LY", "LTXT", "LF", "LFCHARSET", "LC", "LS"})
            doc.removeKey(section, key);
    }

    const LogoOverlay &logo = e.logo;
    if (!trim(logo.file).empty()) {
        set("LLX", mmX(logo.left));
        set("LLY", mmY(logo.top));
        set("LLW", mmX(logo.width));
        set("LLH", mmY(logo.height));
        set("LLOGO", logo.file);
    } else {
        for (const char *key : {"LLX", "LLY", "LLW", "LLH", "LLOGO"})
            doc.removeKey(section, key);
    }

    // An empty ID leaves any ID key already in the section as it is, while MASKID and TITLEID are
    // always written.
    if (!e.id.empty())
        set("ID", e.id);
    set("MASKID", e.maskId);
    set("TITLEID", e.titleId);
}

} // namespace

// With "Proporcja" the height follows the picture's ratio, truncated: a 400 x 300 picture and
// width 100 give height 75. The long long product keeps the multiplication from overflowing int.
void LogoOverlay::setWidth(int value)
{
    width = value;
    if (proportional && pictureWidth > 0)
        height = static_cast<int>(static_cast<long long>(pictureHeight) * value / pictureWidth);
}

void LogoOverlay::setHeight(int value)
{
    height = value;
    if (proportional && pictureHeight > 0)
        width = static_cast<int>(static_cast<long long>(pictureWidth) * value / pictureHeight);
}

int editorColour(int stored)
{
    // Only these two stored values are mapped; every other colour comes back unchanged.
    if (stored == 2412580)
        return imaging::kKeyColour;
    if (stored == 1645012)
        return 255;
    return stored;
}

// The section that is read is rebuilt from the parsed name, with the prefix constant and the
// number without leading zeros.
EditorEntry OpenEntry(const std::string &section, int scale)
{
    const std::optional<EntryName> name = parseEntryName(section);
    if (!name)
        throw std::invalid_argument("not a pattern entry: " + section);
    const IniDocument doc = IniFile(resolvePath("config.ini")).load();
    const SectionReader in(doc, name->section());

    EditorEntry e;
    e.name = *name;
    e.widthMm = in.integer("W", 10);
    e.heightMm = in.integer("H", 10);
    LayoutModel &layout = e.layout;
    // open must come before every toPixels call below, since the conversions use the scale it
    // sets.
    layout.open(e.widthMm, e.heightMm, scale);
    e.printer = in.text("Printername");
    e.cutWidth = in.flag("cut_width", true);
    e.paper = in.text("PaperName");
    e.background = trim(in.text("namet"));
    e.picture = trim(in.text("name"));

    // An area is placed only when both its height and width are at least 1 mm, so a slot without
    // keys (read as 0) stays free. Slot k keeps stored number k, and each loaded area is selected
    // in turn, so the last one ends up selected.
    for (int k = 1; k <= kMaxSlots; ++k) {
        const std::string n = std::to_string(k);
        const double x = in.decimal("X" + n, 0), y = in.decimal("Y" + n, 0);
        const double h = in.decimal("H" + n, 0), w = in.decimal("W" + n, 0);
        if (h >= 1 && w >= 1)
            layout.addLoadedArea(k, {layout.toPixels(x), layout.toPixels(y), layout.toPixels(w), layout.toPixels(h)},
                                 in.integer("R" + n, 0));
    }

    CaptionOverlay &cap = e.caption;
    cap.text = in.text("LTXT");
    cap.top = layout.toPixels(in.decimal("LX", 0));
    cap.left = layout.toPixels(in.decimal("LY", 0));
    cap.font = in.text("LF", "Arial");
    cap.colour = editorColour(in.integer("LC", 0));
    cap.size = layout.toPixels(in.decimal("LS", 10));
    cap.charset = in.integer("LFCHARSET", 1);

    CodeOverlay &code = e.code;
    code.top = layout.toPixels(in.decimal("CODELX", 0));
    code.left = layout.toPixels(in.decimal("CODELY", 0));
    code.font = in.text("CODELF", "Arial");
    code.colour = editorColour(in.integer("CODELC", 65535));
    code.size = layout.toPixels(in.decimal("CODELS", 5));
    code.show = in.integer("CODE", 0) == 1;

    e.active = in.flag("ACTIVE", true);

    LogoOverlay &logo = e.logo;
    logo.file = trim(in.text("LLOGO"));
    logo.left = layout.toPixels(in.decimal("LLX", 0));
    logo.top = layout.toPixels(in.decimal("LLY", 0));
    logo.width = layout.toPixels(in.decimal("LLW", 0));
    logo.height = layout.toPixels(in.decimal("LLH", 0));
    // The picture's own size only serves "Proporcja". A missing or unreadable file leaves both
    // sizes at 0, which stops the proportional setters from changing the other side.
    if (!logo.file.empty()) {
        const fs::path file = resolvePath("PATTERNS/" + logo.file);
        if (isFile(file)) {
            try {
                const imaging::Image picture = imaging::loadPicture(file.string());
                logo.pictureWidth = picture.width();
                logo.pictureHeight = picture.height();
            } catch (const imaging::ImageError &) {
                // An unreadable logo shows nothing, as a missing one does.
            }
        }
    }

    e.id = in.text("ID");
    e.maskId = in.text("MASKID");
    e.titleId = in.text("TITLEID");
    e.opis = in.text("opis");

    SignatureOverlay &sig = e.signature;
    sig.top = layout.toPixels(in.decimal("PPLY", 0));
    sig.left = layout.toPixels(in.decimal("PPX", 0));
    sig.width = layout.toPixels(in.decimal("PPW", 50));
    sig.height = layout.toPixels(in.decimal("PPH", 33));
    sig.colour = editorColour(in.integer("colorpen", 16711680));
    sig.penSize = in.integer("sizepen", 3);
    sig.show = in.integer("write_fotoo", 0) == 1;
    // A stored sizepenP wins over sizepen. Without it, the fallback penSize / width gives sizepen
    // back, up to rounding.
    if (sig.width > 0) {
        const double fraction = in.decimal("sizepenP", static_cast<double>(sig.penSize) / sig.width);
        sig.penSize = static_cast<int>(roundHalfAway(fraction * sig.width));
    }

    // Cleared last, so the values set while loading do not count as changes.
    layout.patternsChanged = false;
    return e;
}

StoreResult StoreEntry(EditorEntry &e, bool withThumbnail)
{
    const std::string section = e.name.section();
    const std::string folder = libraryFolder(e.name.prefix);
    // For frames and backgrounds the picture must exist in the library folder before anything is
    // written. Its thumb/ copy and the entry's thumbnail are then deleted, so MakeEditorThumbnail
    // at the end builds them anew. Identifier entries have their picture name cleared instead.
    if (withThumbnail) {
        if (e.name.prefix != kIdentifiers) {
            if (trim(e.picture).empty() || !isFile(resolvePathUnder(folder, e.picture)))
                return StoreResult::MissingPicture;
            removeFile(resolvePathUnder(folder, "thumb/" + e.picture));
        } else {
            e.picture.clear();
        }
        removeFile(entryThumbnail(e.name));
    }
    IniFile(resolvePath("config.ini")).update([&](IniDocument &doc) { writeEntryKeys(doc, e, section); });
    setlangtext(kTitleFolder, "TITLE_" + section, e.titleId);
    // The title text is written to the language file after the config update and outside it.
    e.layout.patternsChanged = false;
    if (withThumbnail)
        MakeEditorThumbnail(e.name);
    return StoreResult::Stored;
}

std::optional<EntryName> storeAsNewEntry(EditorEntry &e)
{
    EntryName copy{e.name.prefix, 0};
    // The number is reserved and the keys written in the same update. On 0 the lambda returns
    // before writing anything, and e.name stays the original section because it changes only after
    // success.
    IniFile(resolvePath("config.ini")).update([&](IniDocument &doc) {
        copy.number = reserveEntryNumber(doc, copy.prefix);
        if (copy.number == 0)
            return;
        writeEntryKeys(doc, e, copy.section());
    });
    if (copy.number == 0)
        return std::nullopt;
    setlangtext(kTitleFolder, "TITLE_" + copy.section(), e.titleId);
    e.name = copy;
    return copy;
}

} // namespace velano::admin
