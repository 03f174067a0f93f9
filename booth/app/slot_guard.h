#pragma once

#include <functional>
#include <string>

namespace velano::booth {

// Runs body where an exception must end: a slot, a timer's handler, a job's completion
// or a job itself. What it throws becomes a log line ("exprocedure:where: what") and a
// line for report (the trace memo), or the program's standard error when report itself
// fails. False when body threw.
bool runGuarded(const std::string &where, const std::function<void(const std::string &)> &report,
                const std::function<void()> &body);

} // namespace velano::booth
