#pragma once

#include <optional>
#include <string>

namespace velano {

// A desktop program that claims a USB camera before the booth can (the desktop's camera
// volume monitor does so as soon as a camera is plugged in), and the command that frees
// the camera from it for good.
struct CameraHolder {
    std::string program;
    std::string freeCommand;
};

// The holder, when it runs.
std::optional<CameraHolder> desktopCameraHolder();

// For the log and the operator: who holds the camera and how to free it.
std::string cameraHolderAdvice(const CameraHolder &holder);

} // namespace velano
