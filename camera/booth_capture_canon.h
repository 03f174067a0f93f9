#pragma once

#include "booth_capture.h"

class QObject;

namespace velano {

// A factory for the booth's shots on the Canon driver TCanon, owned by the given object
// (the main window); each call makes a new driver.
BoothCapture::CameraFactory canonShotCameraFactory(QObject *owner);

} // namespace velano
