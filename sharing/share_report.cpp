/*
 * Records and writes a send's log lines.
 */
#include "share_report.h"

#include "log.h"

#include <exception>

namespace velano::sharing {

void ShareReport::log(const std::string &message, bool force)
{
    // Lines that are not forced are neither stored nor written.
    if (!force)
        return;
    logLines.push_back(message);
    AddLog(message, true);
}

} // namespace velano::sharing
