#include "booth_capture_canon.h"

#include "canon.h"

#include <memory>

namespace velano {
namespace {

// TCanon as the booth's shots see it, in the forms that do not wait for the camera. The
// driver's download events that the booth does not need (new file, after download,
// live-view size) get no handler.
class CanonShotCamera final : public ShotCamera {
public:
    explicit CanonShotCamera(std::chrono::milliseconds keepAwake)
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
    void connectCamera(std::function<void(bool)> done) override { m_canon->ConnectCameraAsync(0, std::move(done)); }
    void reconnect(std::function<void(bool)> done) override { m_canon->ReconnectAsync(std::move(done)); }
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
    std::unique_ptr<TCanon> m_canon = std::make_unique<TCanon>();
};

} // namespace

std::unique_ptr<ShotCamera> makeCanonShotCamera(std::chrono::milliseconds keepAwake)
{
    return std::make_unique<CanonShotCamera>(keepAwake);
}

} // namespace velano
