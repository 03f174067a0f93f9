#pragma once

#include <functional>
#include <memory>
#include <string>

namespace velano {

// The physical start button: a switch wired to the ring line of a serial port.
class SerialRing {
public:
    using Ring = std::function<void()>;
    virtual ~SerialRing() = default;
    // Opens the device with all flow control off and calls ring on the opener's event
    // loop each time the ring line goes active. False (with lastError) when it cannot open.
    virtual bool open(const std::string &device, Ring ring) = 0;
    virtual void close() = 0;
    virtual std::string lastError() const = 0;
};

std::unique_ptr<SerialRing> makeSerialRing();

// Port number n is "/dev/ttyS" + (n - 1), unless the operator named a device.
std::string serialDeviceForPort(int port, const std::string &namedDevice);

} // namespace velano
