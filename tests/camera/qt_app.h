#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>

namespace velano::testing {

// The one application object the camera tests need for queued signals and timers.
inline QCoreApplication &qtApp()
{
    static int argc = 1;
    static char name[] = "camera_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until the condition holds or the time is up; true when it held.
inline bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    qtApp();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace velano::testing
