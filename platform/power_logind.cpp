/*
 * Powers the machine off or restarts it by calling logind's PowerOff or Reboot on the system bus.
 * It keeps the error text of the last failed request and empties it again after each request that
 * succeeds.
 */
#include "power.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace velano {
namespace {

class LogindPower final : public Power {
public:
    bool powerOff() override { return call("PowerOff"); }
    bool reboot() override { return call("Reboot"); }
    std::string lastError() const override { return m_error; }

private:
    // Builds a fresh interface for each request, so a bus that was unavailable on an earlier call
    // can still be used later.
    bool call(const char *method)
    {
        QDBusInterface manager("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                               QDBusConnection::systemBus());
        if (!manager.isValid()) {
            m_error = manager.lastError().message().toStdString();
            return false;
        }
        // false: no interactive authorisation; the kiosk user must be allowed by polkit.
        const QDBusMessage reply = manager.call(method, false);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            m_error = reply.errorMessage().toStdString();
            return false;
        }
        m_error.clear();
        return true;
    }

    std::string m_error;
};

} // namespace

std::unique_ptr<Power> makePower()
{
    return std::make_unique<LogindPower>();
}

} // namespace velano
