#pragma once

#include <QSize>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace velano::testing {

// The camera a behaviour test of the Canon driver runs on: the simulator, or the PTP/IP
// camera peer through the real libgphoto2, as a plain PTP camera or as a Canon EOS body.
// Making a rig points the camera layer at it (the environment the layer reads when it
// starts).
class CameraRig {
public:
    enum class Fault {
        None,
        NoShot, // the picture never comes
        Held,   // another program or host holds the camera: no session opens
        Drop,   // the connection drops halfway through the next transfer (once)
        Silent, // requests are taken and never answered (a body gone to sleep on the network)
    };
    // Whether the rig can play the fault (the simulator has no silent camera).
    virtual bool plays(Fault fault) const { return fault != Fault::Silent; }

    virtual ~CameraRig() = default;
    // Set before the driver connects (the simulator re-plugs its camera for it).
    virtual void fault(Fault fault) = 0;
    virtual void shutterMs(int ms) = 0;
    // The camera goes away / comes back.
    virtual void unplug() = 0;
    virtual void plug() = 0;
    virtual int shots() = 0;
    // The keep-alives an EOS body was sent (0 where the camera does not tell).
    virtual int keepAlives() { return 0; }

    virtual std::string model() const = 0;
    virtual uint32_t batteryPercent() const = 0;
    virtual QSize pictureSize() const = 0;
    // The size of its live-view frames; empty when it has no live view (a plain PTP camera).
    virtual QSize liveViewSize() const = 0;
};

enum class RigKind { Simulator, Ptpip, Eos };
const char *rigName(RigKind kind);
// Pictures and files of the rig go into the folder.
std::unique_ptr<CameraRig> makeRig(RigKind kind, const std::filesystem::path &folder);

} // namespace velano::testing
