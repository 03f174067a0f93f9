#pragma once

#include <string>
#include <vector>

namespace velano::sharing {

// Why a send failed, as far as trying again is concerned: the server could not be
// reached or answered "try later" (no route, DNS, time-out, a 4xx SMTP reply, HTTP 408,
// 429 or 5xx), or it refused what it was given (a 5xx SMTP reply such as an address it
// does not accept, a gallery or gateway answer that says no, a missing photo).
enum class SendFailure { None, MayPassLater, Refused };

// What one send did besides its result: the booth log lines it wrote, the lines for the
// booth's trace memo, and the status codes it set, in order. The booth applies the
// status codes and the trace on its UI thread when the send completes.
struct ShareReport {
    std::vector<std::string> logLines; // the messages written with AddLog (forced ones only)
    std::vector<std::string> trace;
    std::vector<int> statusCodes;
    SendFailure failure = SendFailure::None; // the last failure noted
    std::string failureText;

    // AddLog with the booth's force rule; a line that is not forced is not written.
    void log(const std::string &message, bool force);
    void addTrace(const std::string &line) { trace.push_back(line); }
    void setStatus(int code) { statusCodes.push_back(code); }
    void noteFailure(SendFailure kind, const std::string &text)
    {
        failure = kind;
        failureText = text;
    }
    // The last status code set, or -1 when none was.
    int lastStatus() const { return statusCodes.empty() ? -1 : statusCodes.back(); }
};

} // namespace velano::sharing
