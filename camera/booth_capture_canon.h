#pragma once

#include "booth_capture.h"

class QObject;

namespace velano {

// A factory for the booth's shots on the Canon driver TCanon, owned by the given object
// (the main window); each call makes a new driver, which keeps the camera awake between
// visits at the interval given (zero: not).
BoothCapture::CameraFactory canonShotCameraFactory(QObject *owner,
                                                   std::chrono::milliseconds keepAwake = std::chrono::milliseconds(0));

} // namespace velano
