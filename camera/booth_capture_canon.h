#pragma once

#include "booth_capture.h"

#include <memory>

namespace velano {

// The booth's shots on the Canon driver TCanon: one driver, made here, for the program's
// whole run.
std::unique_ptr<ShotCamera> makeCanonShotCamera();

} // namespace velano
