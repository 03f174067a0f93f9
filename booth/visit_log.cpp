/*
 * Tracks one visit at a time and writes a start line and an end summary through the given log,
 * counting visits and sheets since start-up. start closes a visit still open as "restarted", and
 * end does nothing without an open visit, so each started visit gets at most one end line.
 */
#include "visit_log.h"

#include "text.h"

#include <utility>

namespace velano::booth {

VisitLog::VisitLog(Log log, Stamp stamp) : m_log(std::move(log)), m_stamp(std::move(stamp)) {}

void VisitLog::log(const std::string &line) const
{
    m_log(line);
}

std::string cameraFaultReason(int code)
{
    switch (code) {
    case 2:
        return "the web camera is missing or gave no picture";
    case 8:
        return "the Canon camera is not connected or gave no picture after three attempts "
               "(is it switched on, and not claimed by the desktop's volume monitor?)";
    case 21:
        return "the web camera reported an error while capturing";
    default:
        return "camera status " + std::to_string(code);
    }
}

void VisitLog::start(const std::string &pattern, int slots)
{
    if (m_active)
        end("restarted");
    m_active = true;
    m_shots = 0;
    m_printed = 0;
    m_shares.clear();
    // Only the file name of the pattern path is logged.
    m_pattern = fileNameOf(pattern);
    m_slots = slots;
    log("Visit start: pattern " + m_pattern + ", " + std::to_string(slots) + " photos");
}

void VisitLog::shared(const std::string &channel, bool ok, int statusCode)
{
    const std::string result = ok ? "sent" : "failed (status " + std::to_string(statusCode) + ")";
    m_shares.push_back(channel + " " + result);
    log("Send " + channel + ": " + result);
}

void VisitLog::end(const std::string &how)
{
    if (!m_active)
        return;
    std::string shares;
    for (const std::string &share : m_shares)
        shares += (shares.empty() ? "" : ", ") + share;
    log("Visit end: " + how + "; pattern " + m_pattern + ", shots " + std::to_string(m_shots) + " of " +
        std::to_string(m_slots) + ", printed " + std::to_string(m_printed) + ", shares " +
        (shares.empty() ? "none" : shares));
    m_active = false;
    ++m_visits;
    // lastEnded keeps the stamp of the latest end only.
    m_lastEnded = m_stamp();
}

} // namespace velano::booth
