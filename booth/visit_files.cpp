#include "visit_files.h"

#include "compose.h"
#include "log.h"
#include "paths.h"
#include "settings.h"

#include <filesystem>

namespace velano::booth {
namespace fs = std::filesystem;

VisitFiles::VisitFiles(const FlowSettings &settings, PatternCatalog &library, Trace trace)
    : m_pageData(settings, library, std::move(trace))
{
}

void VisitFiles::ensureFolder(const std::string &relative)
{
    try {
        velano::ensureFolder(resolvePath(relative));
    } catch (const std::exception &e) {
        AddLog("Folder " + relative + ": " + e.what(), true);
    }
}

void VisitFiles::deleteFolder(const std::string &relative)
{
    if (relative.empty())
        return;
    std::error_code ec;
    fs::remove_all(resolvePath(relative), ec);
}

void VisitFiles::deleteFile(const std::string &relative)
{
    if (!relative.empty())
        removeFile(resolvePath(relative));
}

void VisitFiles::writePageData(const std::string &page, VisitState &state)
{
    // A script that cannot be written leaves the page without its data; the guest
    // still gets the page.
    try {
        m_pageData.write(page, state);
    } catch (const std::exception &e) {
        AddLog("WritePageData " + page + ": " + e.what(), true);
    }
}

int VisitFiles::archiveShots(const std::vector<std::string> &shots)
{
    int kept = 0;
    for (const std::string &shot : shots) {
        std::error_code ec;
        if (shot.empty() || !fs::is_regular_file(shot, ec))
            continue; // not taken, or the visit's folder is already cleared
        try {
            if (fs::exists(imaging::archivePathForShot(shot), ec))
                continue; // the composition archived it
            imaging::archiveShot(shot);
            ++kept;
        } catch (const std::exception &e) {
            AddLog("archive " + shot + ": " + e.what(), true);
        }
    }
    return kept;
}

void VisitFiles::saveSwitchOffMinutes(int minutes)
{
    setfieldbyini("min", "1", false);
    setfieldbyini("offtime", std::to_string(minutes), false);
}

} // namespace velano::booth
