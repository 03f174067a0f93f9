#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace velano::signpad {

// Running processes of one program, found in /proc. The program is a full path (a
// process matches when its executable is that file) or a bare name (matched, without
// regard to case and without a ".exe" suffix, against the executable's file name or the
// process name). The calling process and ended (zombie) processes never match.
std::vector<pid_t> findProgramProcesses(const std::string &program);

// Kills every matching process (SIGKILL: the program gets no chance to write anything)
// and waits until they are gone, at most waitMs. True when at least one was ended.
bool killProgramProcesses(const std::string &program, int waitMs = 1000);

} // namespace velano::signpad
