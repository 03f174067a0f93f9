#pragma once

#include "print_stage.h"

#include <deque>
#include <string>

namespace velano::booth {

// Sheets whose job the printer aborted or stopped, waiting to be printed again once the
// printer is ready. The queue lives in the booth's memory; "tmp/reprints.txt" mirrors it
// (one line per sheet: attempts left, printer, sheet) so the doctor and the fleet status
// see it. A booth that restarts drops what was waiting, and its log says which sheets.
struct PendingReprint {
    imaging::SheetReprint sheet;
    int attemptsLeft = 1;
};

class ReprintQueue {
public:
    // The installation's mirror file.
    static std::string filePath();
    // How many sheets the mirror file lists (0 without one).
    static int pendingInFile();

    // The booth starts: whatever a former booth process left waiting is logged as
    // dropped and the mirror file removed.
    void dropLeftovers();
    void add(const PendingReprint &reprint);
    bool empty() const { return m_pending.empty(); }
    int size() const { return static_cast<int>(m_pending.size()); }
    const PendingReprint &front() const { return m_pending.front(); }
    PendingReprint takeFront();

private:
    void mirror() const;

    std::deque<PendingReprint> m_pending;
};

} // namespace velano::booth
