#pragma once

#include "booth_capture.h"
#include "booth_flow.h"

#include <functional>
#include <string>

namespace velano::booth {

// The booth's camera wired to the visit flow: the flow's photo and live-preview effects
// are carried out here, and shot completions and camera faults go back to the flow,
// always later from the event loop (never from inside an effect call).
class BoothCamera {
public:
    BoothCamera(BoothFlow &flow, BoothCapture &capture, std::function<void(const std::string &)> trace = {});

    // BoothEffects::takePhoto and BoothEffects::showLivePreview of the main window.
    void takePhoto(int photoNumber);
    void showLivePreview(bool visible);

private:
    BoothFlow &m_flow;
    BoothCapture &m_capture;
};

} // namespace velano::booth
