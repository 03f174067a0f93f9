#include "share_report.h"

#include "log.h"

#include <exception>

namespace velano::sharing {

void ShareReport::log(const std::string &message, bool force)
{
    if (!force)
        return;
    logLines.push_back(message);
    try {
        AddLog(message, true);
    } catch (const std::exception &) {
        // A full or read-only log folder must not turn a finished send into a failed one.
    }
}

} // namespace velano::sharing
