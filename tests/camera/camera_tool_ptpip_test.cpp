// velano-tool camera ... on the PTP/IP camera peer, through libgphoto2.
#include "camera_rig.h"
#include "camera_test_support.h"

#include "support/run.h"

#include <QImageReader>

#include <cstdlib>

namespace velano::testing {
namespace {

class CameraToolOnPtpip : public SimulatedCameraTest {
protected:
    void SetUp() override
    {
        SimulatedCameraTest::SetUp();
        m_rig = makeRig(RigKind::Ptpip, m_home->root() / "rig");
    }
    std::string folder() const { return (m_home->home() / "shots").string(); }

    std::unique_ptr<CameraRig> m_rig;
};

TEST_F(CameraToolOnPtpip, ListShootIsoAndTv)
{
    const std::string address = std::getenv("VELANO_CAMERA_PORT");
    const std::string port = address.substr(address.rfind(':') + 1);
    RunResult result = runTool({"camera", "list"});
    ASSERT_EQ(result.status, 0) << result.err;
    // libgphoto2's port, with the event connection on the same port.
    EXPECT_EQ(result.out, "0\tPTP/IP Camera\t" + address + ":" + port + "\n");

    result = runTool({"camera", "shoot", folder()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, folder() + "/Canon_1.JPG\n");
    EXPECT_EQ(QImageReader(QString::fromStdString(folder() + "/Canon_1.JPG")).size(), m_rig->pictureSize());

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

} // namespace
} // namespace velano::testing
