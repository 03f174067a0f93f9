// velano-tool camera ... on the PTP/IP camera peer (a plain PTP camera and a Canon EOS
// body), through libgphoto2.
#include "camera_rig.h"
#include "camera_test_support.h"

#include "support/run.h"

#include <QImageReader>

#include <cstdlib>

namespace velano::testing {
namespace {

class CameraToolOnPtpip : public SimulatedCameraTest, public ::testing::WithParamInterface<RigKind> {
protected:
    void SetUp() override
    {
        SimulatedCameraTest::SetUp();
        m_rig = makeRig(GetParam(), m_home->root() / "rig");
    }
    std::string folder() const { return (m_home->home() / "shots").string(); }

    std::unique_ptr<CameraRig> m_rig;
};

TEST_P(CameraToolOnPtpip, ListShootIsoAndTv)
{
    const std::string address = std::getenv("VELANO_CAMERA_PORT");
    const std::string port = address.substr(address.rfind(':') + 1);
    RunResult result = runTool({"camera", "list"});
    ASSERT_EQ(result.status, 0) << result.err;
    // libgphoto2's port, with the event connection on the same port.
    EXPECT_EQ(result.out, "0\tPTP/IP Camera\t" + address + ":" + port + "\n");

    result = runTool({"camera", "shoot", folder()});
    ASSERT_EQ(result.status, 0) << result.err;
    // The extension is the camera's: libgphoto2 names a picture an EOS body hands to the
    // host "capt0000.jpg", a plain camera's keeps its own "IMG_0001.JPG".
    const std::string shot = folder() + (GetParam() == RigKind::Eos ? "/Canon_1.jpg" : "/Canon_1.JPG");
    EXPECT_EQ(result.out, shot + "\n");
    EXPECT_EQ(QImageReader(QString::fromStdString(shot)).size(), m_rig->pictureSize());

    result = runTool({"camera", "iso", "--set", "800"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "800\n100\n200\n400\n800\n1600\n3200\n6400\n");

    result = runTool({"camera", "tv", "--set", "125"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, 8), "125\n30\"\n");

    result = runTool({"camera", "iso", "--set", "12"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("ISO \"12\""), std::string::npos) << result.err;

    m_rig->unplug();
    result = runTool({"camera", "list"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "No Camera Detected!\n");
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraToolOnPtpip, ::testing::Values(RigKind::Ptpip, RigKind::Eos),
                         [](const auto &info) { return std::string(rigName(info.param)); });

} // namespace
} // namespace velano::testing
