#include "booth_capture_canon.h"

#include "canon.h"

#include <QPointer>

namespace velano {
namespace {

// TCanon as the booth's shots see it, in the forms that do not wait for the camera. The
// driver's download events that the booth does not need (new file, after download,
// live-view size) get no handler.
class CanonShotCamera final : public ShotCamera {
public:
    CanonShotCamera(QObject *owner, std::chrono::milliseconds keepAwake) : m_canon(new TCanon(owner))
    {
        m_canon->SetKeepAwake(keepAwake);
        m_canon->OnConnect = [this](TCanon *, bool connected) {
            if (onConnect)
                onConnect(connected);
        };
        m_canon->OnProgress = [this](TCanon *, uint32_t percent) {
            if (onProgress)
                onProgress(percent);
        };
    }
    // The driver is also a child of its owner, which may have freed it already.
    ~CanonShotCamera() override { delete m_canon.data(); }

    void connectCamera(std::function<void(bool)> done) override { m_canon->ConnectCameraAsync(0, std::move(done)); }
    uint32_t lastError() const override { return m_canon->LastError(); }
    void setFilePath(const std::string &folder) override { m_canon->SetFilePath(folder); }
    void setFileName(const std::string &name) override { m_canon->SetFileName(name); }
    void setLiveView(bool on) override { m_canon->SetLiveViewAsync(on); }
    void grabLiveFrame(std::function<void(const QImage &)> done) override
    {
        m_canon->GrabLiveViewFrameAsync(std::move(done));
    }
    void shoot(Shutter shutter, bool liveViewOff, std::function<void(uint32_t)> done) override
    {
        m_canon->ShootAsync(shutter == Shutter::PressShutter, liveViewOff, std::move(done));
    }
    void release() override { m_canon->ReleaseAsync(true); }

private:
    QPointer<TCanon> m_canon;
};

} // namespace

BoothCapture::CameraFactory canonShotCameraFactory(QObject *owner, std::chrono::milliseconds keepAwake)
{
    return [owner, keepAwake]() -> std::unique_ptr<ShotCamera> {
        return std::make_unique<CanonShotCamera>(owner, keepAwake);
    };
}

} // namespace velano
