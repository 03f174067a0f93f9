// A visit that ends before its photo was finished (the guest walked away, or started
// again): the shots already taken are kept in the archive, and the log says why the
// visit ended, so an operator can find the photos of a guest who comes back.
#include "booth_flow.h"

#include "codecs.h"
#include "compose.h"
#include "log.h"
#include "page_table.h"

#include <filesystem>

namespace velano::booth {
namespace fs = std::filesystem;

void BoothFlow::endUnfinishedVisit(const std::string &why)
{
    int kept = 0;
    for (int k = 1; k <= m_state.PhotoNumber; ++k) {
        const std::string shot = m_state.photo(k);
        std::error_code ec;
        if (shot.empty() || !fs::is_regular_file(shot, ec))
            continue; // not taken, or the visit's folder is already cleared
        const std::string target = imaging::archivePathForShot(shot);
        if (fs::exists(target, ec))
            continue; // the composition archived it
        try {
            const fs::path source(shot);
            if (source.extension() == ".jpg" || source.extension() == ".JPG")
                fs::copy_file(source, target, fs::copy_options::skip_existing);
            else
                imaging::writeJpeg(imaging::loadPicture(shot), target);
            ++kept;
        } catch (const std::exception &e) {
            AddLog("archive " + shot + ": " + e.what(), true);
        }
    }
    if (!why.empty() || kept > 0)
        AddLog("Visit ended: " + (why.empty() ? std::string("back to the start page") : why) + "; " +
                   std::to_string(kept) + " unfinished shot(s) archived",
               true);
}

} // namespace velano::booth
