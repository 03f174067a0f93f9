#pragma once

#include <string>
#include <vector>

namespace velano::sharing {

// What one send did besides its result: the booth log lines it wrote, the lines for the
// booth's trace memo, and the status codes it set, in order. The booth applies the
// status codes and the trace on its UI thread when the send completes.
struct ShareReport {
    std::vector<std::string> logLines; // the messages written with AddLog (forced ones only)
    std::vector<std::string> trace;
    std::vector<int> statusCodes;

    // AddLog with the booth's force rule; a line that is not forced is not written.
    void log(const std::string &message, bool force);
    void addTrace(const std::string &line) { trace.push_back(line); }
    void setStatus(int code) { statusCodes.push_back(code); }
    // The last status code set, or -1 when none was.
    int lastStatus() const { return statusCodes.empty() ? -1 : statusCodes.back(); }
};

} // namespace velano::sharing
