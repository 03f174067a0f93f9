/*
 * Watches a serial port's ring line on a background thread and reports each rising edge as a
 * queued call on the application's event loop. open sets the port raw with flow control off,
 * checks that its modem lines can be read, and starts the watcher. close stops and joins the
 * watcher before closing the descriptor, and the destructor calls close. serialDeviceForPort
 * builds a device name from a one-based port number.
 */
#include "serial.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace velano {
namespace {

class TermiosRing final : public SerialRing {
public:
    ~TermiosRing() override { close(); }

    bool open(const std::string &device, Ring ring) override
    {
        // Stops any watcher and descriptor left by an earlier open, so m_watcher is never assigned
        // over a joinable thread, which would terminate the program.
        close();
        // O_NOCTTY keeps the port from becoming the controlling terminal; O_NONBLOCK keeps open
        // from waiting for carrier.
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            m_error = device + ": " + std::strerror(errno);
            return false;
        }
        termios tio{};
        // If the attributes cannot be read, the port keeps its current settings; only the
        // modem-line check below decides failure.
        if (tcgetattr(fd, &tio) == 0) {
            cfmakeraw(&tio);
            tio.c_cflag |= CLOCAL | CREAD;
            tio.c_cflag &= ~CRTSCTS;
            tio.c_iflag &= ~(IXON | IXOFF | IXANY);
            tcsetattr(fd, TCSANOW, &tio);
        }
        int lines = 0;
        if (ioctl(fd, TIOCMGET, &lines) != 0) {
            m_error = device + ": no modem lines (" + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        m_fd = fd;
        m_stop = false;
        // Captured once here. Without an application instance the watcher still samples the line
        // but never calls ring.
        QObject *target = QCoreApplication::instance();
        // The line is sampled every 20 ms: a press lasts far longer, and unlike a
        // blocking TIOCMIWAIT the watcher can be stopped at any time.
        m_watcher = std::thread([this, ring = std::move(ring), target, lines]() mutable {
            // Starts from the line's state at open, so a ring already active then is reported only
            // after it drops and rises again.
            bool wasActive = lines & TIOCM_RNG;
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                int now = 0;
                // A failed read skips this sample and keeps wasActive, so a passing error neither
                // fires nor loses an edge.
                if (ioctl(m_fd, TIOCMGET, &now) != 0)
                    continue;
                const bool active = now & TIOCM_RNG;
                if (active && !wasActive && target)
                    QMetaObject::invokeMethod(target, ring, Qt::QueuedConnection);
                wasActive = active;
            }
        });
        m_error.clear();
        return true;
    }

    void close() override
    {
        m_stop = true;
        if (m_watcher.joinable())
            m_watcher.join();
        if (m_fd >= 0)
            ::close(m_fd);
        // Resetting to -1 makes a second close, such as the destructor's after an explicit close,
        // leave the descriptor alone.
        m_fd = -1;
    }

    std::string lastError() const override { return m_error; }

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
    std::string m_error;
};

} // namespace

std::unique_ptr<SerialRing> makeSerialRing()
{
    return std::make_unique<TermiosRing>();
}

std::string serialDeviceForPort(int port, const std::string &namedDevice)
{
    if (!namedDevice.empty())
        return namedDevice;
    // Port 1 gives "/dev/ttyS0" and port 3 gives "/dev/ttyS2".
    return "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace velano
