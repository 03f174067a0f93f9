/*
 * Provides two interchangeable camera back ends behind CameraRig: one configures the in-process
 * EDS simulator and the other runs a PTP/IP peer camera. makeRig chooses between them by kind, and
 * the Eos kind is the PTP/IP peer that also serves a preview picture. Each constructor selects its
 * camera through environment variables: the simulator sets VELANO_CAMERA and clears the port,
 * while the PTP/IP rig clears VELANO_CAMERA and points VELANO_CAMERA_PORT at its peer, clearing it
 * again on destruction. Faults, shutter timing and plugging are passed on to whichever camera is
 * in use.
 */
#include "camera_rig.h"

#include "eds/eds_simulator.h"
#include "eds/sim_jpeg.h"
#include "support/ptpip_camera.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velano::testing {
namespace {

using eds::simulator::Script;

// The picture size shared by both rigs; pictureSize reports it.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class SimulatorRig final : public CameraRig {
public:
    // The simulator starts with a 30 ms shutter and no fault.
    SimulatorRig()
    {
        setenv("VELANO_CAMERA", "simulator", 1);
        unsetenv("VELANO_CAMERA_PORT");
        m_script.width = kWidth;
        m_script.height = kHeight;
        m_script.delayMs = 30;
        eds::simulator::configure(m_script);
    }
    // Held maps to the simulator's Busy and Drop to DropMidTransfer. Silent has no simulator
    // equivalent and throws logic_error before any reconfiguring.
    void fault(Fault fault) override
    {
        switch (fault) {
        case Fault::None:
            m_script.fault = eds::simulator::Fault::None;
            break;
        case Fault::NoShot:
            m_script.fault = eds::simulator::Fault::NoShot;
            break;
        case Fault::Held:
            m_script.fault = eds::simulator::Fault::Busy;
            break;
        case Fault::Drop:
            m_script.fault = eds::simulator::Fault::DropMidTransfer;
            break;
        case Fault::Silent:
            throw std::logic_error("the simulator has no silent camera");
        }
        reconfigure();
    }
    void shutterMs(int ms) override
    {
        m_script.delayMs = ms;
        reconfigure();
    }
    void unplug() override { eds::simulator::unplug(); }
    void plug() override { eds::simulator::plug(); }
    int shots() override { return eds::simulator::shotsTaken(); }
    std::string model() const override { return m_script.model; }
    uint32_t batteryPercent() const override { return 100; }
    QSize pictureSize() const override { return {kWidth, kHeight}; }
    QSize liveViewSize() const override { return {960, 640}; }

private:
    // A new script re-plugs the simulated cameras: tests change it before connecting.
    void reconfigure() { eds::simulator::configure(m_script); }
    // Holds every simulator setting, so each change reapplies the whole script instead of just one
    // value.
    Script m_script;
};

constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 120;

class PtpipRig final : public CameraRig {
public:
    // m_eos is declared before m_camera, so it is set first. The picture and, for EOS only, the
    // preview JPEG are written before the peer is constructed; a non-EOS peer gets an empty
    // preview path.
    PtpipRig(const std::filesystem::path &folder, bool eos)
        : m_eos(eos),
          m_camera(writeJpeg(folder / "camera-picture.jpg", kWidth, kHeight),
                   {eos, eos ? writeJpeg(folder / "camera-preview.jpg", kPreviewWidth, kPreviewHeight) : ""})
    {
        unsetenv("VELANO_CAMERA");
        setenv("VELANO_CAMERA_PORT", m_camera.address().c_str(), 1);
    }
    ~PtpipRig() override { unsetenv("VELANO_CAMERA_PORT"); }

    void fault(Fault fault) override
    {
        // The array is indexed by Fault's underlying value, so its order must follow Fault's
        // declaration order.
        static const char *const kWords[] = {"none", "noshot", "held", "drop", "silent"};
        m_camera.command(std::string("fault=") + kWords[static_cast<int>(fault)]);
    }
    bool plays(Fault) const override { return true; }
    void shutterMs(int ms) override { m_camera.command("shutter=" + std::to_string(ms)); }
    void unplug() override { m_camera.command("down"); }
    void plug() override { m_camera.command("up"); }
    int shots() override { return m_camera.captures(); }
    // Counts the keepalive messages the peer has reported.
    int keepAlives() override { return m_camera.reported("keepalive"); }
    // libgphoto2 names a camera at a PTP/IP address by its driver's model.
    std::string model() const override { return "PTP/IP Camera"; }
    // An EOS body tells its battery in steps; the peer's is at "75%".
    uint32_t batteryPercent() const override { return m_eos ? 75 : 80; }
    QSize pictureSize() const override { return {kWidth, kHeight}; }
    // A non-EOS peer has no preview, reported as an empty QSize.
    QSize liveViewSize() const override { return m_eos ? QSize(kPreviewWidth, kPreviewHeight) : QSize(); }

private:
    // Creates the folder, writes a generated JPEG of the given size there, and returns its path
    // for the peer.
    static std::string writeJpeg(const std::filesystem::path &file, int width, int height)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << eds::detail::makePhotoLikeJpeg(width, height, 7);
        return file.string();
    }
    const bool m_eos;
    PtpipCamera m_camera;
};

} // namespace

// Fixed names for each kind, returning an empty string for a value outside the enum.
const char *rigName(RigKind kind)
{
    switch (kind) {
    case RigKind::Simulator:
        return "Simulator";
    case RigKind::Ptpip:
        return "Ptpip";
    case RigKind::Eos:
        return "PtpipEos";
    }
    return "";
}

// The folder is used only by the PTP/IP rigs, which write their pictures into it.
std::unique_ptr<CameraRig> makeRig(RigKind kind, const std::filesystem::path &folder)
{
    if (kind == RigKind::Simulator)
        return std::make_unique<SimulatorRig>();
    return std::make_unique<PtpipRig>(folder, kind == RigKind::Eos);
}

} // namespace velano::testing
