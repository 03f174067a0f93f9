/*
 * Carries out a visit's file, settings and counter requests relative to the program folder,
 * logging failures instead of throwing them. VisitFileEffects forwards each of those requests to
 * the VisitFiles given by useFiles, so useFiles must come before any of them. It does the clock,
 * archive naming and log work itself.
 */
#include "visit_files.h"

#include "clock.h"
#include "compose.h"
#include "counters.h"
#include "log.h"
#include "paths.h"
#include "print_limit.h"
#include "settings.h"
#include "text.h"

#include <cstdint>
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
    // The error code swallows failures, so a missing folder is not an error.
    fs::remove_all(resolvePath(relative), ec);
}

void VisitFiles::deleteFile(const std::string &relative)
{
    if (!relative.empty())
        removeFile(resolvePath(relative));
}

bool VisitFiles::finishedPhotoReady() const
{
    std::error_code ec;
    return fs::exists(PageDataWriter::finishedPhoto(), ec);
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
            // Exceptions from the archive calls are only logged and leave kept unchanged, so the
            // count covers only copies made in this call.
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

int VisitFiles::switchOffMinute()
{
    int offtime = parseInt(getfieldbyini("offtime", "0"));
    if (getfieldbyini("min", "0") == "0") {
        // E.g. offtime "2" with min "0" becomes 120 and is written back with min "1"; 30 becomes
        // 1800 and is stored as 0.
        offtime = static_cast<std::int16_t>(offtime * 60);
        if (offtime >= 1440)
            offtime = 0;
        setfieldbyini("min", "1", false);
        setfieldbyini("offtime", std::to_string(offtime), false);
    }
    // Any stored value outside 0 to 1439, including a negative one, reads as 0.
    return offtime >= 1440 || offtime < 0 ? 0 : offtime;
}

Supplies readSupplies()
{
    const PrintLimit limit = readPrintLimit();
    Supplies supplies;
    supplies.limitOn = limit.on;
    supplies.printLimit = limit.limit;
    supplies.printsMade = limit.count;
    // The paper left comes from a fresh UsageCounters; the limit and count come from
    // readPrintLimit.
    supplies.paperLeft = UsageCounters().PaperLeft();
    return supplies;
}

BoothFolders VisitFileEffects::folders()
{
    return {programFolder(), resolvePath("patterns").string()};
}

std::string VisitFileEffects::newArchiveName(const std::string &kind)
{
    return ArchiveFileName(kind, "", false);
}

int VisitFileEffects::minuteOfDay()
{
    const LocalTime now = toLocal(clock().now());
    // Minutes since local midnight, e.g. 14:05 gives 845.
    return now.hour * 60 + now.minute;
}

std::string VisitFileEffects::localStamp()
{
    return velano::localStamp(clock().now());
}

void VisitFileEffects::log(const std::string &line)
{
    // Comparing the failure count before and after shows whether this AddLog call failed; only
    // then is the last reason traced.
    const unsigned long failedBefore = logFailures().count;
    AddLog(line, true);
    const LogFailures failures = logFailures();
    if (failures.count != failedBefore)
        trace("log: " + failures.lastReason);
}

} // namespace velano::booth
