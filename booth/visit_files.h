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

// The file, settings and counter work a visit asks its effects for, on the program
// folder: the one way every host (the main window, a replay, a test) carries it out.
// Failures of the files are logged and never stop the visit: the next step rewrites
// what it needs.
class VisitFiles {
public:
    using Trace = std::function<void(const std::string &)>;
    VisitFiles(const FlowSettings &settings, PatternCatalog &library, Trace trace);

    // Folders and files named relative to the program folder ("tmp", "tmp/tmp.jpg").
    void ensureFolder(const std::string &relative);
    void deleteFolder(const std::string &relative);
    void deleteFile(const std::string &relative);
    bool finishedPhotoReady() const;

    // The page's data script (see PageDataWriter::write, which also records in state
    // what the page was given).
    void writePageData(const std::string &page, VisitState &state);

    // Copies the shots into the archive unless already there; how many were copied now.
    int archiveShots(const std::vector<std::string> &shots);

    // "offtime" as minutes after midnight (0 for none); a value still in hours ("min"
    // "0") is converted, in the 16-bit arithmetic it was stored with, and written back
    // marked converted ("min" "1").
    int switchOffMinute();

private:
    PageDataWriter m_pageData;
};

// The paper counter and the print limit as they stand (the visit start and the idle
// watch read them).
Supplies readSupplies();

// The file, settings, clock and log work of the booth's effects, done by a VisitFiles
// and the program folder's own stores: every host (the main window, a replay, a test's
// fake) derives from this and keeps the rest its own. The host hands over its
// VisitFiles before the flow starts.
class VisitFileEffects : public BoothEffects {
public:
    void useFiles(VisitFiles &files) { m_files = &files; }

    BoothFolders folders() final;
    void ensureFolder(const std::string &relative) final { m_files->ensureFolder(relative); }
    void deleteFolder(const std::string &relative) final { m_files->deleteFolder(relative); }
    void deleteFile(const std::string &relative) final { m_files->deleteFile(relative); }
    void writePageData(const std::string &page, VisitState &state) final { m_files->writePageData(page, state); }
    bool finishedPhotoReady() final { return m_files->finishedPhotoReady(); }
    int archiveShots(const std::vector<std::string> &shots) final { return m_files->archiveShots(shots); }
    std::string newArchiveName(const std::string &kind) final;
    Supplies readSupplies() final { return booth::readSupplies(); }
    int switchOffMinute() final { return m_files->switchOffMinute(); }
    int minuteOfDay() final;
    std::string localStamp() final;
    void log(const std::string &line) final;

private:
    VisitFiles *m_files = nullptr;
};

} // namespace velano::booth
