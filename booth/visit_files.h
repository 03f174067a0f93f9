#pragma once

#include "effects.h"
#include "flow_settings.h"
#include "page_data.h"
#include "pattern_catalog.h"
#include "visit_state.h"

#include <functional>
#include <string>
#include <vector>

namespace velano::booth {

// The file and settings work a visit asks its effects for, on the program folder: the
// one way every host (the main window, a replay, a test) carries it out. Failures are
// logged and never stop the visit: the next step rewrites what it needs.
class VisitFiles {
public:
    using Trace = std::function<void(const std::string &)>;
    VisitFiles(const FlowSettings &settings, PatternCatalog &library, Trace trace);

    // Folders and files named relative to the program folder ("tmp", "tmp/tmp.jpg").
    void ensureFolder(const std::string &relative);
    void deleteFolder(const std::string &relative);
    void deleteFile(const std::string &relative);

    // The page's data script (see PageDataWriter::write, which also records in state
    // what the page was given).
    void writePageData(const std::string &page, VisitState &state);

    // Copies the shots into the archive unless already there; how many were copied now.
    int archiveShots(const std::vector<std::string> &shots);

    // "offtime" as minutes from midnight, marked converted ("min" 1).
    void saveSwitchOffMinutes(int minutes);

private:
    PageDataWriter m_pageData;
};

// The file work of the booth's effects, done by a VisitFiles: every host (the main
// window, a replay, a test's fake) derives from this and keeps the rest its own. The
// host hands over its VisitFiles before the flow starts.
class VisitFileEffects : public BoothEffects {
public:
    void useFiles(VisitFiles &files) { m_files = &files; }

    void ensureFolder(const std::string &relative) final { m_files->ensureFolder(relative); }
    void deleteFolder(const std::string &relative) final { m_files->deleteFolder(relative); }
    void deleteFile(const std::string &relative) final { m_files->deleteFile(relative); }
    void writePageData(const std::string &page, VisitState &state) final { m_files->writePageData(page, state); }
    int archiveShots(const std::vector<std::string> &shots) final { return m_files->archiveShots(shots); }
    void saveSwitchOffMinutes(int minutes) final { m_files->saveSwitchOffMinutes(minutes); }

private:
    VisitFiles *m_files = nullptr;
};

} // namespace velano::booth
