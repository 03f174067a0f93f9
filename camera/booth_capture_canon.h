#pragma once

#include "booth_capture.h"

#include <memory>

namespace velano {

// The booth's shots on the Canon driver TCanon: one driver, made here, for the program's
// whole run, which keeps the camera awake between visits at the interval given (zero: not).
std::unique_ptr<ShotCamera> makeCanonShotCamera(std::chrono::milliseconds keepAwake = std::chrono::milliseconds(0));

} // namespace velano
