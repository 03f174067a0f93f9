/*
 * Connects BoothCapture to BoothFlow: the camera's finished shots and status codes are forwarded
 * to the flow, and the flow's photo and live-preview requests go to the capture.
 */
#include "booth_camera.h"

namespace velano::booth {

BoothCamera::BoothCamera(BoothFlow &flow, BoothCapture &capture, std::function<void(const std::string &)> trace)
    : m_flow(flow), m_capture(capture)
{
    // BoothCapture already delivers these queued.
    m_capture.onShotFinished = [this](const ShotOutcome &outcome) {
        // The handlers capture `this`, so the camera must outlive any delivery from the capture.
        m_flow.shotFinished(ShotResult{outcome.path, outcome.statusCode});
    };
    m_capture.onStatusCode = [this](int code) { m_flow.setStatusCode(code); };
    m_capture.onTrace = std::move(trace);
}

void BoothCamera::takePhoto(int photoNumber)
{
    m_capture.takePhoto(photoNumber);
}

void BoothCamera::showLivePreview(bool visible)
{
    m_capture.ShowLiveOverlay(visible);
}

} // namespace velano::booth
