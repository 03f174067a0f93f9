// velano-tool camera ... on the simulated camera.
#include "camera_test_support.h"

#include "support/run.h"

#include <QImageReader>

#include <cstdlib>

namespace velano::testing {
namespace {

// Points the tool at the simulator through the environment. VELANO_CAMERA_SIM is cleared both
// before and after each test, so a script set by one case or step cannot reach the next.
class CameraTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("VELANO_CAMERA", "simulator", 1);
        unsetenv("VELANO_CAMERA_SIM");
    }
    void TearDown() override { unsetenv("VELANO_CAMERA_SIM"); }
    std::string folder() const { return (m_home.home() / "shots").string(); }

    // Held by value, so each test gets a new home before SetUp runs, and it is removed after
    // TearDown.
    TempHome m_home;
};

TEST_F(CameraTool, ShootPrintsThePathOfAFullSizePicture)
{
    const RunResult result = runTool({"camera", "shoot", folder()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, folder() + "/Canon_1.JPG\n");
    QImageReader reader(QString::fromStdString(folder() + "/Canon_1.JPG"));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(6000, 4000));
}

// label names the test instance, script is the value given to VELANO_CAMERA_SIM, and message is a
// substring that standard error must contain.
struct FailureCase {
    const char *label;
    const char *script;
    const char *message;
};

// Without this, gtest would print the parameter as raw bytes; this shows the script string
// instead.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.script;
}

class CameraToolFailure : public CameraTool, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CameraToolFailure, ReasonOnStandardErrorAndStatusOne)
{
    // The overwrite flag 1 replaces any script left in the environment.
    setenv("VELANO_CAMERA_SIM", GetParam().script, 1);
    const RunResult result = runTool({"camera", "shoot", folder()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// The instance name is the label, for example
// Cases/CameraToolFailure.ReasonOnStandardErrorAndStatusOne/NoCamera.
INSTANTIATE_TEST_SUITE_P(Cases, CameraToolFailure,
                         ::testing::Values(FailureCase{"NoCamera", "cameras=0", "No Camera Detected!"},
                                           FailureCase{"DownloadError", "size=64x48;fail=download", "Download error!"},
                                           FailureCase{"ShortProgress", "size=640x480;fail=progress:50", "stopped at"},
                                           FailureCase{"Unplugged", "fail=unplug;delay=10", "Camera disconnected."},
                                           FailureCase{"NeverArrives", "fail=noshot;delay=10",
                                                       "No picture arrived within 10 seconds"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CameraTool, ListIsoAndTv)
{
    RunResult result = runTool({"camera", "list"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "0\tCanon EOS Simulator\tsim:1\n");

    result = runTool({"camera", "iso"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The first line is the current value, 100; the seven values the camera offers follow.
    EXPECT_EQ(result.out, "100\n100\n200\n400\n800\n1600\n3200\n6400\n");

    result = runTool({"camera", "tv", "--set", "1\"3"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Eight characters cover exactly the set value "1\"3\n" and the first offered name "30\"\n".
    EXPECT_EQ(result.out.substr(0, 8), "1\"3\n30\"\n");

    result = runTool({"camera", "iso", "--set", "12"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("ISO \"12\""), std::string::npos) << result.err;

    // This runs last because the script hides the camera from every later step in the test;
    // TearDown clears it.
    setenv("VELANO_CAMERA_SIM", "cameras=0", 1);
    result = runTool({"camera", "list"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "No Camera Detected!\n");
}

} // namespace
} // namespace velano::testing
