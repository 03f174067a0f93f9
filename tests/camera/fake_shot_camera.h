#pragma once

#include "booth_capture.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

namespace velano::testing {

// What the fake Canon does when told to shoot.
struct FakeCanonScript {
    bool connects = true;
    int arriveOnShot = 1;        // the shutter command (1, 2, 3, ...) whose picture arrives; 0 never
    uint32_t finalPercent = 100; // what the download's progress reports last
    uint32_t takePictureStatus = 0;
    uint32_t pressShutterStatus = 0;
    uint32_t lastError = 0;
    bool writeFile = true; // the arriving picture is written to folder + name
    int reportMs = 0;      // from the shutter to its status coming back (the picture takes 10 ms)
};

// Everything the fake was told.
struct FakeCanonLog {
    int connects = 0;
    int reconnects = 0;
    int takePictures = 0;
    int pressShutters = 0;
    int shots = 0;
    std::vector<std::string> folders, names;
    std::vector<bool> liveView;
    bool disconnected = false;
};

class FakeShotCamera final : public ShotCamera {
public:
    FakeShotCamera(std::shared_ptr<FakeCanonScript> script, std::shared_ptr<FakeCanonLog> log)
        : m_script(std::move(script)), m_log(std::move(log))
    {
    }
    void connectCamera(std::function<void(bool)> done) override;
    void reconnect(std::function<void(bool)> done) override;
    uint32_t lastError() const override { return m_script->lastError; }
    void setFilePath(const std::string &folder) override
    {
        m_folder = folder;
        m_log->folders.push_back(folder);
    }
    void setFileName(const std::string &name) override
    {
        m_name = name;
        m_log->names.push_back(name);
    }
    void setLiveView(bool on) override { m_log->liveView.push_back(on); }
    void grabLiveFrame(std::function<void(const QImage &)> done) override
    {
        QTimer::singleShot(0, &m_events, [done = std::move(done)] { done(QImage()); }); // the fake has no live view
    }
    void shoot(Shutter shutter, bool liveViewOff, std::function<void(uint32_t)> done) override;
    void release() override
    {
        m_log->liveView.push_back(false);
        m_log->disconnected = true;
    }

private:
    // The picture's progress comes from the camera's event, not from inside the command.
    void makePicture();

    std::shared_ptr<FakeCanonScript> m_script;
    std::shared_ptr<FakeCanonLog> m_log;
    std::string m_folder, m_name;
    QObject m_events; // a freed driver's pending events never arrive
};

inline std::unique_ptr<ShotCamera> fakeCanon(std::shared_ptr<FakeCanonScript> script, std::shared_ptr<FakeCanonLog> log)
{
    return std::make_unique<FakeShotCamera>(std::move(script), std::move(log));
}

} // namespace velano::testing
