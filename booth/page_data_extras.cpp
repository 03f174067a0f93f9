// Lines the guest pages read beside the specified ones: they come after those lines, so a
// page that does not know them is unaffected.
#include "page_data.h"

#include "page_table.h"

namespace velano::booth {

bool PageDataWriter::hasGuestExtras(int pageIndex)
{
    // ThankYou has no specified script; it gets one for its text.
    return pageIndex == ThankYou;
}

void PageDataWriter::writeGuestExtras(int pageIndex, const VisitState &state)
{
    if (pageIndex == SetCopies && (m_settings.sharingEnabled() || m_settings.acceptFoto)) {
        // There is a page to go back to (the actions or the photo to accept).
        line("options.Back = 1;");
    }
    if (pageIndex == ThankYou) {
        // "Take your photo" only when something was printed.
        line("var options = {};");
        line(std::string("options.Printed = ") + (state.PrintedThisVisit ? "1" : "0") + ";");
        if (!state.PrintNotice.empty())
            line("options.PrintNotice = " + jsString(state.PrintNotice) + ";");
    }
}

} // namespace velano::booth
