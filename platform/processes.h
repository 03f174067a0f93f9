#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velano {

// Finding a program's processes. Every look-up of the system goes through these, so the
// rules live here once:
// - a name ("kvDoIt", "kvsign.exe") matches a process whose executable file name is that
//   name, without regard to case and without a ".exe" suffix; when the executable cannot
//   be read (another user's process), the kernel's short process name is compared;
// - a path (anything with a "/") matches a process whose executable is that file, the
//   whole path compared without regard to case, a ".exe" suffix dropped;
// - an executable replaced while it runs (a reinstall) is still the same program: the
//   kernel's " (deleted)" mark is ignored;
// - a process that has ended but is not reaped yet (a zombie) is not running, and the
//   calling process is never one of the found.

// One process as the look-ups see it.
struct ProcessInfo {
    pid_t pid = 0;
    std::string executable; // full path, " (deleted)" dropped; "" when it cannot be read
    std::string name;       // the kernel's short name (at most 15 characters)
    bool ended = false;     // a zombie: exited, not reaped yet
};

// Every process below a /proc tree ("/proc" itself, or a copy made by a test).
std::vector<ProcessInfo> listProcesses(const std::string &procRoot = "/proc");

// Whether a process is one of `program` (a name or a path, as above).
bool processMatches(const std::string &program, const ProcessInfo &process);

// The running processes of a program, the caller excluded, in one scan of the tree.
std::vector<pid_t> findProcesses(const std::string &program, const std::string &procRoot = "/proc");

// Kills every running process of a program (SIGKILL: it gets no chance to write
// anything) and waits until they are gone, at most `wait`. True when one was ended.
bool endProcesses(const std::string &program, std::chrono::milliseconds wait);

// Starting, finding and ending the helper programs (the signature pad, the print
// helper, the outside upload tool), as the booth reaches them; tests pass a fake.
class Processes {
public:
    // Reports the end of a watched program: its exit code, or nullopt when it could not
    // be started or did not exit normally.
    using Finished = std::function<void(std::optional<int> exitCode)>;

    virtual ~Processes() = default;

    // Starts a program without waiting; false when it could not be started.
    virtual bool start(const std::vector<std::string> &argv) = 0;
    // Starts a program and calls finished (on the caller's event loop) when it ends.
    // Returns false, and never calls finished, when it could not be started.
    virtual bool startWatched(const std::vector<std::string> &argv, Finished finished) = 0;
    virtual bool isRunning(const std::string &program) = 0;
    // Ends every matching process without waiting; the result of the last termination
    // (false when none matched).
    virtual bool terminate(const std::string &program) = 0;
};

std::unique_ptr<Processes> makeProcesses();

} // namespace velano
