#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velano::booth {

// One guest visit as the operator reads it in the daily log: a line when the guest has
// chosen a pattern, and a line when the visit ends with what it gave the guest and how
// it ended. Lines go to the log given (the booth's forced log); one that cannot be
// written is left out.
class VisitLog {
public:
    using Log = std::function<void(const std::string &)>;
    using Stamp = std::function<std::string()>; // local time now, "YYYY-MM-DD HH:MM:SS"
    VisitLog(Log log, Stamp stamp);

    void start(const std::string &pattern, int slots);
    void shot() { ++m_shots; }
    void printed(int copies)
    {
        m_printed += copies;
        m_printedTotal += copies;
    }
    // channel: "email", "sms", "www", "face"; the guest's address is never logged.
    void shared(const std::string &channel, bool ok, int statusCode);
    // how: "finished", "time-out", "cancelled", "fault N"; nothing when no visit runs.
    void end(const std::string &how);
    bool active() const { return m_active; }

    // Since the booth started: visits ended, sheets given to guests, the last end's
    // local time ("YYYY-MM-DD HH:MM:SS", "" before the first).
    int visits() const { return m_visits; }
    int printedSinceStart() const { return m_printedTotal; }
    const std::string &lastEnded() const { return m_lastEnded; }

private:
    void log(const std::string &line) const;

    Log m_log;
    Stamp m_stamp;
    bool m_active = false;
    std::string m_pattern;
    int m_slots = 0;
    int m_shots = 0;
    int m_printed = 0;
    std::vector<std::string> m_shares;
    int m_visits = 0;
    int m_printedTotal = 0;
    std::string m_lastEnded;
};

// What a camera status code means, for the log: 2 the web camera gave no picture or
// could not start, 8 the Canon camera, 21 the web camera reported an error.
std::string cameraFaultReason(int code);

} // namespace velano::booth
