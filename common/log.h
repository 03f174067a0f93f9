#pragma once

#include <string>

namespace velano {

// Appends "dd.mm.yyyy hh:nn:ss message" to "logs/ddmmyy.txt" in the program folder,
// creating the folder and the day's file when missing. Control characters in the
// message other than tab, CR and LF are written as \xNN. Failures reach the caller.
void addtolog(const std::string &message);

// The booth's richer line in the same file: "date; time; program path; message",
// written only when force is set.
void AddLog(const std::string &message, bool force);

} // namespace velano
