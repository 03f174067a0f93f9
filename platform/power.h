#pragma once

#include <memory>
#include <string>

namespace velano {

// Switching the machine off or restarting it at the operator's switch-off time.
class Power {
public:
    virtual ~Power() = default;
    // Asks for the machine to power off (or restart); false when the request was refused,
    // so the caller may ask again on its next check.
    virtual bool powerOff() = 0;
    virtual bool reboot() = 0;
    // Why the last request failed, for the log.
    virtual std::string lastError() const = 0;
};

// systemd-logind over the system D-Bus.
std::unique_ptr<Power> makePower();

} // namespace velano
