/*
 * Shared setup for the camera tests. Once per suite it creates a process-wide QCoreApplication and
 * selects the simulator through VELANO_CAMERA. Each test then gets a fresh TempHome with its shot
 * folder and the small simulator script. makeDriver() builds a TCanon whose callbacks append short
 * strings to m_events, and waitFor() pumps Qt events while it polls a condition. TearDown destroys
 * the driver before the home, draining queued events in between.
 */
#include "camera_test_support.h"

#include "clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velano::testing {

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before the clock, so a condition that already holds returns true
    // even with a zero timeout; failure needs elapsed time strictly above timeoutMs.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Each pass runs events for at most 20 ms and then sleeps 5 ms, so a timeout can be
        // overrun by about 25 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void SimulatedCameraTest::SetUpTestSuite()
{
    if (!QCoreApplication::instance()) {
        // Static because QCoreApplication needs argc and argv to stay valid for as long as it
        // exists.
        static int argc = 1;
        static char name[] = "camera_tests";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv); // lives for the whole run
    }
    setenv("VELANO_CAMERA", "simulator", 1);
}

void SimulatedCameraTest::SetUp()
{
    m_home = std::make_unique<TempHome>();
    std::filesystem::create_directories(shotFolder());
    script(smallScript());
}

void SimulatedCameraTest::TearDown()
{
    m_canon.reset();
    // Events still queued for a driver that is gone must find no driver.
    QCoreApplication::processEvents();
    m_home.reset();
}

eds::simulator::Script SimulatedCameraTest::smallScript() const
{
    eds::simulator::Script s;
    s.width = 320;
    s.height = 240;
    s.delayMs = 30;
    return s;
}

void SimulatedCameraTest::script(const eds::simulator::Script &s)
{
    eds::simulator::configure(s);
}

TCanon &SimulatedCameraTest::makeDriver()
{
    m_canon = std::make_unique<TCanon>(nullptr);
    m_canon->OnConnect = [this](TCanon *, bool connected) {
        m_events.push_back(std::string("connect:") + (connected ? "1" : "0"));
    };
    m_canon->OnNewFile = [this](TCanon *, const std::string &file) { m_events.push_back("new:" + file); };
    m_canon->OnProgress = [this](TCanon *, uint32_t percent) {
        m_events.push_back("progress:" + std::to_string(percent));
    };
    m_canon->OnAfterDownload = [this](TCanon *) { m_events.push_back("after"); };
    m_canon->OnChangeParams = [this](TCanon *) { m_events.push_back("params"); };
    return *m_canon;
}

std::string SimulatedCameraTest::shotFolder() const
{
    return (m_home->home() / "tmp").string();
}

std::string SimulatedCameraTest::logText() const
{
    std::string text;
    const auto folder = m_home->home() / "logs";
    std::error_code ec;
    // The error_code overload is used so that a missing logs folder yields an empty string instead
    // of throwing.
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text += bytes.str();
    }
    return text;
}

} // namespace velano::testing
