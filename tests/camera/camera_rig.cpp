#include "camera_rig.h"

#include "eds/eds_simulator.h"
#include "eds/sim_jpeg.h"
#include "support/ptpip_camera.h"

#include <cstdlib>
#include <fstream>

namespace velano::testing {
namespace {

using eds::simulator::Script;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class SimulatorRig final : public CameraRig {
public:
    SimulatorRig()
    {
        setenv("VELANO_CAMERA", "simulator", 1);
        unsetenv("VELANO_CAMERA_PORT");
        m_script.width = kWidth;
        m_script.height = kHeight;
        m_script.delayMs = 30;
        eds::simulator::configure(m_script);
    }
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

private:
    // A new script re-plugs the simulated cameras: tests change it before connecting.
    void reconfigure() { eds::simulator::configure(m_script); }
    Script m_script;
};

class PtpipRig final : public CameraRig {
public:
    explicit PtpipRig(const std::filesystem::path &folder) : m_camera(writePicture(folder))
    {
        unsetenv("VELANO_CAMERA");
        setenv("VELANO_CAMERA_PORT", m_camera.address().c_str(), 1);
    }
    ~PtpipRig() override { unsetenv("VELANO_CAMERA_PORT"); }

    void fault(Fault fault) override
    {
        static const char *const kWords[] = {"none", "noshot", "held", "drop"};
        m_camera.command(std::string("fault=") + kWords[static_cast<int>(fault)]);
    }
    void shutterMs(int ms) override { m_camera.command("shutter=" + std::to_string(ms)); }
    void unplug() override { m_camera.command("down"); }
    void plug() override { m_camera.command("up"); }
    int shots() override { return m_camera.captures(); }
    // libgphoto2 names a camera at a PTP/IP address by its driver's model.
    std::string model() const override { return "PTP/IP Camera"; }
    uint32_t batteryPercent() const override { return 80; }
    QSize pictureSize() const override { return {kWidth, kHeight}; }

private:
    static std::string writePicture(const std::filesystem::path &folder)
    {
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "camera-picture.jpg";
        std::ofstream(file, std::ios::binary) << eds::detail::makePhotoLikeJpeg(kWidth, kHeight, 7);
        return file.string();
    }
    PtpipCamera m_camera;
};

} // namespace

const char *rigName(RigKind kind)
{
    return kind == RigKind::Simulator ? "Simulator" : "Ptpip";
}

std::unique_ptr<CameraRig> makeRig(RigKind kind, const std::filesystem::path &folder)
{
    if (kind == RigKind::Simulator)
        return std::make_unique<SimulatorRig>();
    return std::make_unique<PtpipRig>(folder);
}

} // namespace velano::testing
