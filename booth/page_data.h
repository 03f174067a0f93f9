#pragma once

#include "flow_settings.h"
#include "pattern_catalog.h"
#include "visit_state.h"

#include <filesystem>
#include <functional>
#include <string>

namespace velano::booth {

// A JavaScript string literal, quotes included, holding text: what every script the
// booth writes for its pages uses for a value.
std::string jsString(const std::string &text);

// Writes the small script each guest page loads ("patterns/tmp/" + page + "-data.js")
// and copies the images it shows into "patterns/tmp". Scripts are Windows-1250 with
// CR LF line ends, except the icon category names, which the drawing page reads as
// UTF-8. The file name always takes the page table's spelling, whatever case the
// caller passes, because the pages load it by that name.
class PageDataWriter {
public:
    using Trace = std::function<void(const std::string &)>;
    PageDataWriter(const FlowSettings &settings, PatternCatalog &library, Trace trace);

    // Writes the script of a page named without regard to case; other pages get none.
    // SelectPattern rebuilds state.PatternList; EditFinishPhoto sets PhotoOnEdit and
    // extends the icon category list; SetCopies may lower state.CopiesMax.
    void write(const std::string &page, VisitState &state);

    // The folder "patterns/tmp" and the finished photo "tmp/tmp.jpg" in the program folder.
    static std::filesystem::path scriptFolder();
    static std::filesystem::path finishedPhoto();

private:
    void writeSelectPattern(VisitState &state);
    void writeEditFinishPhoto(VisitState &state);
    void writeSetCopies(VisitState &state);
    void copyFinishedPhoto();
    // What the guest pages get beyond their specified lines (page_data_extras.cpp).
    static bool hasGuestExtras(int pageIndex);
    void writeGuestExtras(int pageIndex, const VisitState &state);

    const FlowSettings &m_settings;
    PatternCatalog &m_library;
    Trace m_trace;
    std::string m_bytes; // the script being built, on-disk bytes
    void line(const std::string &utf8Text);
    void rawLine(const std::string &bytes);
    void save(const std::string &page);
};

} // namespace velano::booth
