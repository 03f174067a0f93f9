/*
 * Reads the camera capture options from the settings into one CaptureSettings, with a default for
 * each.
 */
#include "capture_settings.h"

#include "settings.h"
#include "text.h"

#include <algorithm>

namespace velano::booth {

CaptureSettings readCaptureSettings()
{
    CaptureSettings s;
    s.canon = isOn(getfieldbyini("canon", "1"));
    // Seconds become milliseconds: "2" gives 2000.
    s.waitMs = parseInt(getfieldbyini("czas_picture", "2")) * 1000;
    s.showLive = isOn(getfieldbyini("showpodg", "0"));
    s.offsetX = parseInt(getfieldbyini("offshow_x", "0"));
    s.offsetY = parseInt(getfieldbyini("offshow_y", "0"));
    // A percentage becomes a fraction: "80" gives 0.8.
    s.widthFraction = parseDecimal(getfieldbyini("offshow_m", "80")) / 100.0;
    // A negative value is clamped to zero minutes.
    s.keepAwake = std::chrono::minutes(std::max(0, parseInt(getfieldbyini("CanonKeepAwake", "1"))));
    return s;
}

} // namespace velano::booth
