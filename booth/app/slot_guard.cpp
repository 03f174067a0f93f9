#include "slot_guard.h"

#include "log.h"

#include <QtGlobal>

#include <exception>

namespace velano::booth {

// Runs body and turns any exception into one "exprocedure:" line, which goes to the log and then
// to report.
bool runGuarded(const std::string &where, const std::function<void(const std::string &)> &report,
                const std::function<void()> &body)
{
    std::string line;
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        line = "exprocedure:" + where + ": " + e.what();
    } catch (...) {
        line = "exprocedure:" + where + ": unknown error";
    }
    AddLog(line, true);
    // An exception thrown by report is caught here too, so nothing leaves runGuarded.
    if (report) {
        try {
            report(line);
        } catch (...) {
            qWarning("%s", line.c_str());
        }
    }
    return false;
}

} // namespace velano::booth
