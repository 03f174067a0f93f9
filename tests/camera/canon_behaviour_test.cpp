// The Canon driver's behaviour, run twice: on the simulated camera and on the PTP/IP
// camera peer through the real libgphoto2. What differs between the two is the rig's.
#include "camera_rig.h"
#include "camera_test_support.h"

#include "booth_capture.h"
#include "booth_capture_canon.h"

#include <QImageReader>

#include <algorithm>
#include <filesystem>

namespace velano::testing {
namespace {

using namespace velano::eds;
namespace fs = std::filesystem;

class CanonBehaviour : public SimulatedCameraTest, public ::testing::WithParamInterface<RigKind> {
protected:
    void SetUp() override
    {
        SimulatedCameraTest::SetUp();
        m_rig = makeRig(GetParam(), m_home->root() / "rig");
    }
    void TearDown() override
    {
        SimulatedCameraTest::TearDown();
        m_rig.reset();
    }
    bool seen(const std::string &event) const
    {
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }
    TCanon &connected()
    {
        TCanon &canon = makeDriver();
        EXPECT_TRUE(canon.ConnectCamera(0));
        canon.SetFilePath(shotFolder());
        waitFor([] { return false; }, 50); // the save target's report passes
        m_events.clear();
        return canon;
    }
    std::string planned(const std::string &name) const { return shotFolder() + "/" + name; }

    std::unique_ptr<CameraRig> m_rig;
};

TEST_P(CanonBehaviour, ConnectsNamesTheCameraAndDisconnects)
{
    TCanon &canon = makeDriver();
    EXPECT_EQ(canon.CameraCount(), 1);
    ASSERT_TRUE(canon.ConnectCamera(0));
    EXPECT_TRUE(canon.IsConnect());
    EXPECT_EQ(canon.CameraName(), m_rig->model());
    EXPECT_EQ(m_events.front(), "connect:1");
    EXPECT_EQ(canon.LastError(), 0u);
    canon.DisconnectCamera();
    EXPECT_FALSE(canon.IsConnect());
    EXPECT_EQ(canon.CameraName(), kNoCameraDetected);
}

TEST_P(CanonBehaviour, ShotAsAJobDownloadsOntoThePlannedName)
{
    TCanon &canon = connected();
    const fs::path archive = m_home->home() / "arc";
    fs::create_directories(archive);
    canon.SetFilePath(archive.string());
    canon.SetFileName("Img20260101120000_1.jpg");
    std::vector<EdsError> statuses;
    canon.ShootAsync(false, true, [&](EdsError status) { statuses.push_back(status); });
    ASSERT_TRUE(waitFor([&] { return seen("after"); }, 10000));
    EXPECT_EQ(statuses, std::vector<EdsError>{EDS_ERR_OK});
    EXPECT_TRUE(seen("progress:100"));
    const std::string file = (archive / "Img20260101120000_1.jpg").string();
    EXPECT_EQ(canon.NewFile(), file);
    QImageReader reader(QString::fromStdString(file));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), m_rig->pictureSize());
    EXPECT_EQ(m_rig->shots(), 1);
}

TEST_P(CanonBehaviour, IsoAndTvListsAndChanges)
{
    TCanon &canon = connected();
    std::vector<std::string> names;
    for (const auto &item : canon.GetIsoList())
        names.push_back(item.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"100", "200", "400", "800", "1600", "3200", "6400"}));
    std::string iso = "untouched";
    canon.GetIsoName(iso);
    EXPECT_EQ(iso, "100");
    ASSERT_EQ(canon.SetIsoByName("400"), 0u);
    ASSERT_EQ(canon.ReadProperty(kEdsPropID_ISOSpeed), 0u);
    EXPECT_EQ(canon.Iso(), 0x58u) << "the camera holds the new ISO";
    EXPECT_EQ(canon.SetIsoByName("6"), EDS_ERR_INVALID_PARAMETER) << "the body does not offer ISO 6";

    const auto tv = canon.GetTvList();
    const auto offers = [&](const std::string &name) {
        return std::any_of(tv.begin(), tv.end(), [&](const auto &item) { return item.Name == name; });
    };
    EXPECT_TRUE(offers("30\""));
    EXPECT_TRUE(offers("125"));
    ASSERT_EQ(canon.SetTvByName("125"), 0u);
    std::string name;
    canon.GetTvName(name);
    EXPECT_EQ(name, "125");
    EXPECT_EQ(canon.Tv(), 0x70u);

    ASSERT_EQ(canon.ReadProperty(kEdsPropID_BatteryLevel), 0u);
    EXPECT_EQ(canon.BatteryLevel(), m_rig->batteryPercent());
}

TEST_P(CanonBehaviour, LostPictureNeverArrives)
{
    m_rig->fault(CameraRig::Fault::NoShot);
    TCanon &canon = connected();
    EXPECT_EQ(canon.TakePicture(), 0u);
    EXPECT_FALSE(waitFor([&] { return seen("after"); }, 1500));
    EXPECT_EQ(m_rig->shots(), 1);
}

TEST_P(CanonBehaviour, HeldCameraOpensNoSessionAndIsLogged)
{
    m_rig->fault(CameraRig::Fault::Held);
    TCanon &canon = makeDriver();
    canon.ConnectCamera(0);
    EXPECT_NE(canon.LastError(), 0u);
    EXPECT_NE(logText().find("Cannon err:EdsOpenSession,  " + std::to_string(canon.LastError())), std::string::npos)
        << logText();
}

TEST_P(CanonBehaviour, UnplugThenReconnectThroughThePoll)
{
    TCanon &canon = connected();
    m_rig->unplug();
    ASSERT_TRUE(waitFor([&] { return seen("connect:0") && !canon.IsConnect(); }, 5000))
        << ::testing::PrintToString(m_events);
    EXPECT_EQ(canon.CameraCount(), 0);

    m_events.clear();
    m_rig->plug();
    ASSERT_TRUE(waitFor([&] { return seen("connect:1") && canon.IsConnect(); }, 5000));

    canon.SetFileName("again.jpg");
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }, 10000));
    EXPECT_EQ(canon.NewFile(), planned("again.jpg"));
}

TEST_P(CanonBehaviour, ConnectionDroppedMidTransferHealsWithoutARestart)
{
    m_rig->fault(CameraRig::Fault::Drop);
    TCanon &canon = connected();
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }, 10000));
    EXPECT_EQ(canon.NewFile(), kDownloadError);
    ASSERT_TRUE(waitFor([&] { return seen("connect:0"); }, 5000)) << "the lost connection is noticed";
    // The camera is still there: the poll connects again by itself.
    ASSERT_TRUE(waitFor([&] { return canon.IsConnect(); }, 5000));

    m_events.clear();
    canon.SetFileName("healed.jpg");
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }, 10000));
    EXPECT_EQ(canon.NewFile(), planned("healed.jpg"));
    EXPECT_TRUE(fs::exists(planned("healed.jpg")));
}

// The booth's shot with its three attempts, on a camera that loses every picture.
TEST_P(CanonBehaviour, BoothShotTriesThreeTimesThenStatus8)
{
    m_rig->fault(CameraRig::Fault::NoShot);
    QObject owner;
    CaptureSettings settings;
    settings.waitMs = 300;
    BoothCapture capture(settings, &owner);
    capture.setCanon(makeCanonShotCamera());
    std::vector<ShotOutcome> outcomes;
    capture.onShotFinished = [&](const ShotOutcome &o) { outcomes.push_back(o); };
    capture.start();
    ASSERT_TRUE(waitFor([&] { return capture.CanonConnected(); }, 5000));
    capture.takePhoto(1);
    ASSERT_TRUE(waitFor([&] { return !outcomes.empty(); }, 15000));
    EXPECT_EQ(outcomes[0].statusCode, std::optional<int>(kStatusNoCanonPicture));
    EXPECT_FALSE(fs::exists(outcomes[0].path));
    EXPECT_TRUE(waitFor([&] { return m_rig->shots() == 3; }, 3000)) << "shots: " << m_rig->shots();
    EXPECT_NE(logText().find("InitCanon"), std::string::npos) << logText();
    capture.shutDown();
}

INSTANTIATE_TEST_SUITE_P(Cameras, CanonBehaviour, ::testing::Values(RigKind::Simulator, RigKind::Ptpip),
                         [](const auto &info) { return std::string(rigName(info.param)); });

} // namespace
} // namespace velano::testing
