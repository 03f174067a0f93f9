#pragma once

#include <string>

namespace velano {

// With VELANO_TRACE_FILE set, every line of the booth's trace (and the print helper's
// lines about its job) is appended to that file too, after the moment it was written
// (CLOCK_MONOTONIC, seconds with microseconds, one clock for every process): what
// bench/budgets.sh times the booth's waits by, without touching the booth's own log.
void appendToTraceFile(const std::string &line);

} // namespace velano
