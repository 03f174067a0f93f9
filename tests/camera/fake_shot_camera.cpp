/*
 * Fake ShotCamera for tests. It plays back a shared script object and records every command in a
 * shared log object. Each callback is posted with QTimer::singleShot on m_events, so it arrives
 * later from the event loop and not inside the call. A shot's picture file and progress reports
 * come 10 ms after the shutter, and only for the shutter command whose number the script names.
 */
#include "fake_shot_camera.h"

#include "atomic_file.h"

#include <QMetaObject>
#include <QTimer>

namespace velano::testing {

void FakeShotCamera::connectCamera(std::function<void(bool)> done)
{
    ++m_log->connects;
    // Reported from the event loop, as the driver's worker does.
    QTimer::singleShot(0, &m_events, [this, done = std::move(done)] {
        if (onConnect)
            onConnect(m_script->connects);
        done(m_script->connects);
    });
}

void FakeShotCamera::reconnect(std::function<void(bool)> done)
{
    ++m_log->reconnects;
    // Undoes the count that connectCamera is about to add, so the log records a reconnect and not
    // an extra connect.
    --m_log->connects;
    connectCamera(std::move(done));
}

void FakeShotCamera::shoot(Shutter shutter, bool liveViewOff, std::function<void(uint32_t)> done)
{
    if (liveViewOff)
        m_log->liveView.push_back(false);
    const bool take = shutter == Shutter::TakePicture;
    // Increments whichever counter matches the shutter kind. Both kinds share the status lookup
    // below and the shot numbering in makePicture.
    ++(take ? m_log->takePictures : m_log->pressShutters);
    const uint32_t status = take ? m_script->takePictureStatus : m_script->pressShutterStatus;
    makePicture();
    QTimer::singleShot(m_script->reportMs, &m_events, [done = std::move(done), status] { done(status); });
}

void FakeShotCamera::makePicture()
{
    // Shots are numbered from 1 across both shutter kinds, so arriveOnShot 0 never matches, and a
    // script that refuses connects never produces a picture.
    const int shot = ++m_log->shots;
    if (shot != m_script->arriveOnShot || !m_script->connects)
        return;
    const std::string path = m_folder + m_name;
    // The lambda works on copies and never uses this. Because m_events is the timer's context,
    // destroying the fake cancels the pending callback.
    auto script = m_script;
    auto progress = onProgress;
    QTimer::singleShot(10, &m_events, [script, path, progress] {
        if (script->writeFile)
            writeFileAtomically(path, "\xFF\xD8\xFF fake jpeg");
        if (progress) {
            progress(50);
            progress(script->finalPercent);
        }
    });
}

} // namespace velano::testing
