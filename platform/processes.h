#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velano {

// Starting, finding and ending the helper programs (the signature pad, the print
// helper, the outside upload tool). Names compare without regard to case and without
// a ".exe" suffix, against a process's executable file name or its full path.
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
    virtual bool isRunning(const std::string &name) = 0;
    // Ends every matching process; the result of the last termination (false when none matched).
    virtual bool terminate(const std::string &name) = 0;
};

std::unique_ptr<Processes> makeProcesses();

// The comparison the look-ups use: "kvsign.exe" matches "/opt/booth/kvsign" and "KVSIGN".
bool processNameMatches(const std::string &wanted, const std::string &executablePath);

} // namespace velano
