// A visit that ends before its photo was finished (the guest walked away, or started
// again): the shots already taken are kept in the archive, and the log says why the
// visit ended, so an operator can find the photos of a guest who comes back.
#include "booth_flow.h"

namespace velano::booth {

void BoothFlow::endUnfinishedVisit(const std::string &why)
{
    std::vector<std::string> shots;
    for (int k = 1; k <= m_state.PhotoNumber; ++k)
        shots.push_back(m_state.photo(k));
    const int kept = shots.empty() ? 0 : m_effects.archiveShots(shots);
    if (!why.empty() || kept > 0)
        log("Visit ended: " + (why.empty() ? std::string("back to the start page") : why) + "; " +
            std::to_string(kept) + " unfinished shot(s) archived");
}

} // namespace velano::booth
