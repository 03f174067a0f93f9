#pragma once

#include "booth_capture.h"

namespace velano::booth {

// The camera's settings from the store ("canon", "czas_picture", "showpodg", "offshow_x",
// "offshow_y", "offshow_m"), missing keys written back with their defaults: read once
// when the booth sets its camera up, and handed to BoothCapture as values.
CaptureSettings readCaptureSettings();

} // namespace velano::booth
