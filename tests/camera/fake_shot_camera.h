#pragma once

#include "booth_capture.h"

#include <QObject>

#include <memory>
#include <vector>

namespace velano::testing {

// What the fake Canon does when told to shoot.
struct FakeCanonScript {
    bool connects = true;
    int arriveOnShot = 1;        // the shutter command (1, 2, 3, ... across drivers) whose picture arrives; 0 never
    uint32_t finalPercent = 100; // what the download's progress reports last
    uint32_t takePictureStatus = 0;
    uint32_t pressShutterStatus = 0;
    uint32_t lastError = 0;
    bool writeFile = true; // the arriving picture is written to folder + name
};

// Everything the fakes were told, shared by all drivers the factory made.
struct FakeCanonLog {
    int drivers = 0;
    int connects = 0;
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
        ++m_log->drivers;
    }
    bool connectCamera() override
    {
        ++m_log->connects;
        if (onConnect)
            onConnect(m_script->connects);
        return m_script->connects;
    }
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
    QImage grabLiveFrame() override { return {}; } // the fake has no live view
    uint32_t takePicture() override
    {
        ++m_log->takePictures;
        shoot();
        return m_script->takePictureStatus;
    }
    uint32_t pressShutter() override
    {
        ++m_log->pressShutters;
        shoot();
        return m_script->pressShutterStatus;
    }
    void disconnectCamera() override { m_log->disconnected = true; }

private:
    // The picture's progress comes from the camera's event, not from inside the command.
    void shoot();

    std::shared_ptr<FakeCanonScript> m_script;
    std::shared_ptr<FakeCanonLog> m_log;
    std::string m_folder, m_name;
    QObject m_events; // a freed driver's pending events never arrive
};

inline BoothCapture::CameraFactory fakeCanonFactory(std::shared_ptr<FakeCanonScript> script,
                                                    std::shared_ptr<FakeCanonLog> log)
{
    return [script, log]() -> std::unique_ptr<ShotCamera> { return std::make_unique<FakeShotCamera>(script, log); };
}

} // namespace velano::testing
