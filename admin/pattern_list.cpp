/*
 * Keeps the rows of the pattern list. load walks the listed libraries' entries, makes their
 * thumbnails and reads each row from one snapshot of "config.ini". find, put and remove keep one
 * row per section name, matched without regard to case. setActive writes through to the entry only
 * once loaded() is true.
 */
#include "pattern_list.h"

#include "codecs.h"
#include "editor_thumbnail.h"
#include "inifile.h"
#include "log.h"
#include "paths.h"
#include "pattern_entries.h"
#include "resample.h"
#include "text.h"

#include <filesystem>

namespace velano::admin {
namespace fs = std::filesystem;

namespace {

bool isFile(const std::string &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void makeThumbnail(const EntryName &name, bool always)
{
    const std::string path = entryThumbnail(name);
    // Without a rebuild, an existing thumbnail file is kept and only a missing one is made.
    if (!always && isFile(path))
        return;
    try {
        // A failure is only logged with the section, so the caller still builds the row.
        MakeEditorThumbnail(name);
    } catch (const std::exception &error) {
        addtolog("thumb:" + name.section() + " " + error.what());
    }
}

// The row of an entry as the snapshot of "config.ini" holds it.
PatternRow rowOf(const EntryName &name, const IniDocument &config)
{
    const imaging::PatternEntry entry(name.prefix, name.number, config);
    PatternRow row;
    row.name = name.section();
    row.image = entryThumbnail(name);
    row.active = entry.active();
    // Both texts are cut to their first 40 bytes.
    row.opis = entry.text("opis", "").substr(0, 40);
    row.printer = entry.printerName().substr(0, 40);
    addtolog("make:" + row.image);
    return row;
}

} // namespace

PatternRow PatternList::readRow(const std::string &section)
{
    const std::optional<EntryName> name = parseEntryName(section);
    // A section that does not parse as a library entry throws instead of yielding a row.
    if (!name)
        throw std::invalid_argument("not a pattern entry: " + section);
    makeThumbnail(*name, false);
    // Each call reads "config.ini" afresh, unlike load, which reads it once for all rows.
    return rowOf(*name, IniFile(resolvePath("config.ini")).load());
}

void PatternList::load(bool mirrorMode, bool rebuild)
{
    // The flag is cleared first, so if a step below throws, loaded() stays false and setActive
    // does not write.
    m_loaded = false;
    m_rows.clear();
    // One snapshot for every row: the thumbnails only read the file.
    const IniDocument config = IniFile(resolvePath("config.ini")).load();
    for (const std::string &prefix : listedLibraries(mirrorMode))
        for (int n : imaging::ListEntries(prefix)) {
            const EntryName name{prefix, n};
            makeThumbnail(name, rebuild);
            m_rows.push_back(rowOf(name, config));
        }
    m_loaded = true;
}

std::optional<size_t> PatternList::find(const std::string &section) const
{
    // Linear search; the first row whose name matches without regard to case wins.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (equalsNoCase(m_rows[i].name, section))
            return i;
    return std::nullopt;
}

size_t PatternList::put(PatternRow row)
{
    if (const std::optional<size_t> at = find(row.name)) {
        m_rows[*at] = std::move(row);
        return *at;
    }
    m_rows.push_back(std::move(row));
    return m_rows.size() - 1;
}

void PatternList::remove(const std::string &section)
{
    if (const std::optional<size_t> at = find(section))
        m_rows.erase(m_rows.begin() + static_cast<long>(*at));
}

void PatternList::setActive(size_t row, bool active)
{
    // at throws std::out_of_range for an index past the last row.
    PatternRow &r = m_rows.at(row);
    r.active = active;
    if (m_loaded)
        SetEntryActive(r.name, active);
}

void PatternList::toggleAll()
{
    // Starting from m_toggleClears = true, the first press sets every row inactive, the second
    // sets every row active, and so on.
    const bool state = !m_toggleClears;
    for (size_t i = 0; i < m_rows.size(); ++i)
        setActive(i, state);
    m_toggleClears = !m_toggleClears;
}

std::optional<imaging::Image> PatternList::rowPicture(const PatternRow &row, int height)
{
    try {
        const imaging::Image thumbnail = imaging::loadPicture(row.image);
        // The width is scaled in 64 bits: a 300 × 200 thumbnail at height 50 gets width 75, and
        // max keeps at least one pixel.
        const int width = static_cast<int>(static_cast<long long>(thumbnail.width()) * height / thumbnail.height());
        return imaging::resizeLanczos(thumbnail, std::max(width, 1), height);
    } catch (const std::exception &error) {
        addtolog(std::string("Active:") + error.what());
        std::error_code ec;
        // The removal's error is ignored. With the file gone, makeThumbnail makes it again at the
        // next load.
        fs::remove(row.image, ec);
        return std::nullopt;
    }
}

} // namespace velano::admin
