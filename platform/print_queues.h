#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velano {

// A CUPS queue as its server describes it: whether it runs and takes jobs, why not, and
// the device it prints to. The booth's idle watch reads it to ask the printer behind a
// queue directly (a queue does not ask its device while it has no job) and to resume a
// queue that stopped itself after a fault.
struct QueueState {
    bool stopped = false;
    bool accepting = true;
    std::vector<std::string> reasons; // printer-state-reasons, "none" dropped
    std::string message;              // printer-state-message
    std::string deviceUri;            // "ipp://...", "usb://...", ...
};

class PrintQueues {
public:
    virtual ~PrintQueues() = default;
    // nullopt: no such queue (a direct printer address, the virtual printer, a typo).
    virtual std::optional<QueueState> queue(const std::string &name) = 0;
    // Starts a stopped queue again (what `cupsenable` does). Needs the same rights: on a
    // stock Debian the user must be in the "lpadmin" group. false with the server's
    // message in error when refused.
    virtual bool resume(const std::string &name, std::string &error) = 0;
};

// The system's CUPS server; nullptr when built without CUPS.
std::unique_ptr<PrintQueues> makePrintQueues();

} // namespace velano
