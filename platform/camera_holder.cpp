/*
 * Looks for the desktop's gphoto2 volume monitor among running processes. When it runs, this
 * returns its name with a systemctl command that stops its user service and masks it from starting
 * again.
 */
#include "camera_holder.h"

#include "processes.h"

namespace velano {

std::optional<CameraHolder> desktopCameraHolder()
{
    static const char *const kMonitor = "gvfs-gphoto2-volume-monitor";
    if (!makeProcesses()->isRunning(kMonitor))
        return std::nullopt;
    return CameraHolder{kMonitor, std::string("systemctl --user mask --now ") + kMonitor + ".service"};
}

std::string cameraHolderAdvice(const CameraHolder &holder)
{
    return "the desktop's camera volume monitor (" + holder.program + ") holds the camera: free it with \"" +
           holder.freeCommand + "\", then unplug and plug the camera";
}

} // namespace velano
