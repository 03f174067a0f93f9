#pragma once

#include <string>

namespace velano {

// Appends "dd.mm.yyyy hh:nn:ss message" to "logs/ddmmyy.txt" in the program folder,
// creating the folder and the day's file when missing. Control characters in the
// message other than tab, CR and LF are written as \xNN. Never throws: a line that
// cannot be written is lost, and counted with its reason (logFailures).
void addtolog(const std::string &message) noexcept;

// The booth's richer line in the same file: "date; time; program path; message",
// written only when force is set. Never throws, as addtolog.
void AddLog(const std::string &message, bool force) noexcept;

// The writes of this process that failed: how many, and why the latest did ("cannot open
// log …/logs/141226.txt: Permission denied"). The doctor and the booth's trace show it.
struct LogFailures {
    unsigned long count = 0;
    std::string lastReason;
};
LogFailures logFailures();

} // namespace velano
