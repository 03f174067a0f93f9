// The Canon driver's behaviour, run three times: on the simulated camera, and through the
// real libgphoto2 on the PTP/IP camera peer as a plain PTP camera and as a Canon EOS body.
// What differs between them is the rig's.
#include "camera_rig.h"
#include "camera_test_support.h"

#include "booth_capture.h"
#include "booth_capture_canon.h"

#include <QElapsedTimer>
#include <QImageReader>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace velano::testing {
namespace {

using namespace velano::eds;
namespace fs = std::filesystem;

// Runs each test once per RigKind. SetUp builds the base first, because the rig's folder lies
// under m_home. Making the rig points the camera layer at it before any driver exists. TearDown
// destroys the driver and the home first and the rig last, so the driver goes away while its
// camera is still there.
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
    // Returns a connected driver with m_events emptied, so that a test sees only the events its
    // own steps cause.
    TCanon &connected()
    {
        TCanon &canon = makeDriver();
        EXPECT_TRUE(canon.ConnectCamera(0));
        canon.SetFilePath(shotFolder());
        // A condition that never holds turns waitFor into a fixed 50 ms event pump.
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
    // Only the first event is checked, because a rig may report more events after the connection.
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
    // Collects every status the job reports; the check below requires exactly one, and it must be
    // EDS_ERR_OK.
    canon.ShootAsync(false, true, [&](EdsError status) { statuses.push_back(status); });
    ASSERT_TRUE(waitFor([&] { return seen("after"); }, 10000));
    EXPECT_EQ(statuses, std::vector<EdsError>{EDS_ERR_OK});
    EXPECT_TRUE(seen("progress:100"));
    const std::string file = (archive / "Img20260101120000_1.jpg").string();
    EXPECT_EQ(canon.NewFile(), file);
    QImageReader reader(QString::fromStdString(file));
    EXPECT_EQ(reader.format(), "jpeg");
    // The size is taken from the rig, because the simulator and the peer hand out pictures of
    // different sizes.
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
    // Compared with the rig's value, because each rig reports its own battery level.
    EXPECT_EQ(canon.BatteryLevel(), m_rig->batteryPercent());
}

TEST_P(CanonBehaviour, LostPictureNeverArrives)
{
    m_rig->fault(CameraRig::Fault::NoShot);
    TCanon &canon = connected();
    // TakePicture returns 0 because the request itself is accepted; the camera counts the shot,
    // but no picture and no "after" follow.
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
    // logText() joins every log file. The logged line holds the same code that LastError()
    // returns, after two spaces.
    EXPECT_NE(logText().find("Cannon err:EdsOpenSession,  " + std::to_string(canon.LastError())), std::string::npos)
        << logText();
}

TEST_P(CanonBehaviour, UnplugThenReconnectThroughThePoll)
{
    TCanon &canon = connected();
    m_rig->unplug();
    // Waits for both the event and the state, since "connect:0" can be recorded before IsConnect()
    // turns false.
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
    // The fault plays only once. The first transfer still ends with "after", but NewFile() holds
    // kDownloadError instead of a path.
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

// A network body that stops answering (asleep, out of reach): the booth's next call gives
// up after libgphoto2's read time-out, the session is closed, and the poll finds the
// camera again once it answers, without a restart.
TEST_P(CanonBehaviour, SilentCameraIsClosedAndFoundAgain)
{
    if (!m_rig->plays(CameraRig::Fault::Silent))
        GTEST_SKIP() << "the simulator has no silent camera";
    TCanon &canon = connected();
    // The fault is set after connecting, so the session is already open when the camera stops
    // answering.
    m_rig->fault(CameraRig::Fault::Silent);
    QElapsedTimer clock;
    clock.start();
    // Nonzero: the call gives up after the read time-out.
    EXPECT_NE(canon.ReadProperty(kEdsPropID_ISOSpeed), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("connect:0"); }, 12000)) << ::testing::PrintToString(m_events);
    // A read time-out (2.5 s in libgphoto2) for the call, up to three more while the
    // library ends the session (the EOS code polls the body first).
    EXPECT_LT(clock.elapsed(), 10500) << "the silence is noticed within a few read time-outs";
    std::cout << "closed " << clock.elapsed() << " ms after the camera went silent\n";

    m_events.clear();
    m_rig->fault(CameraRig::Fault::None);
    clock.restart();
    // 20 s allows time for several poll ticks and a fresh session once the camera answers again.
    ASSERT_TRUE(waitFor([&] { return seen("connect:1") && canon.IsConnect(); }, 20000));
    std::cout << "found again " << clock.elapsed() << " ms after it answers again\n";
    canon.SetFileName("awake.jpg");
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }, 10000));
    EXPECT_EQ(canon.NewFile(), planned("awake.jpg"));
}

// Between visits nobody calls the camera; the keep-awake read does, so a body that went
// silent is noticed (and found again) before the next guest, and an EOS body gets its
// keep-alive.
TEST_P(CanonBehaviour, KeepAwakeReadsTheCameraBetweenVisits)
{
    TCanon &canon = connected();
    // Baseline taken before the keep-awake timer starts, so only the keep-alives it causes are
    // counted.
    const int keepAlives = m_rig->keepAlives();
    canon.SetKeepAwake(std::chrono::milliseconds(300));
    // A 1000 ms pump with a 300 ms interval allows about three keep-awake reads; the EOS check
    // asks for at least two keep-alives.
    waitFor([] { return false; }, 1000);
    EXPECT_TRUE(canon.IsConnect());
    if (GetParam() == RigKind::Eos)
        EXPECT_GE(m_rig->keepAlives() - keepAlives, 2) << "libgphoto2 sends the EOS keep-alive with the read";
    if (!m_rig->plays(CameraRig::Fault::Silent))
        return;
    m_rig->fault(CameraRig::Fault::Silent);
    // No driver call is made here: only the keep-awake read can notice the silence.
    EXPECT_TRUE(waitFor([&] { return seen("connect:0"); }, 12000)) << "noticed without a visit";
    m_rig->fault(CameraRig::Fault::None);
    EXPECT_TRUE(waitFor([&] { return seen("connect:1") && canon.IsConnect(); }, 20000));
}

TEST_P(CanonBehaviour, LiveViewFramesReachTheDriver)
{
    if (m_rig->liveViewSize().isEmpty())
        GTEST_SKIP() << "libgphoto2 has no live view for a plain PTP camera";
    TCanon &canon = connected();
    std::vector<QSize> frames;
    canon.OnImageUpdated = [&](const QImage &frame) { frames.push_back(frame.size()); };
    canon.SetLiveView(true);
    // The synchronous grabs call OnImageUpdated before they return, since frames is checked right
    // after them without pumping events.
    EXPECT_EQ(canon.GrabLiveViewFrame(), 0u);
    EXPECT_EQ(canon.GrabLiveViewFrame(), 0u);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], m_rig->liveViewSize());

    // The booth window's way: the frame fetched on the driver's worker.
    QImage asyncFrame;
    canon.GrabLiveViewFrameAsync([&](const QImage &frame) { asyncFrame = frame; });
    ASSERT_TRUE(waitFor([&] { return !asyncFrame.isNull(); }, 5000));
    EXPECT_EQ(asyncFrame.size(), m_rig->liveViewSize());

    // A shot with live view switched off first, then live view again.
    canon.SetFileName("with-live-view.jpg");
    canon.ShootAsync(false, true, [](EdsError) {});
    ASSERT_TRUE(waitFor([&] { return seen("after"); }, 10000));
    EXPECT_EQ(canon.NewFile(), planned("with-live-view.jpg"));
    // Switched on again because the shot switched live view off.
    canon.SetLiveView(true);
    EXPECT_EQ(canon.GrabLiveViewFrame(), 0u);
    // Three means the two earlier grabs plus this one. The async frame went only to its own
    // callback, not to OnImageUpdated.
    EXPECT_EQ(frames.size(), 3u);
}

// The booth's shot with its three attempts, on a camera that loses every picture.
TEST_P(CanonBehaviour, BoothShotTriesThreeTimesThenStatus8)
{
    m_rig->fault(CameraRig::Fault::NoShot);
    QObject owner;
    CaptureSettings settings;
    // A 300 ms wait per attempt keeps three lost pictures well within the 15 s wait for the
    // outcome.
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
    // Polled rather than checked once: the rig gets up to 3 s to count the three attempts after
    // the outcome arrives.
    EXPECT_TRUE(waitFor([&] { return m_rig->shots() == 3; }, 3000)) << "shots: " << m_rig->shots();
    EXPECT_NE(logText().find("InitCanon"), std::string::npos) << logText();
    // Shut down while owner, the capture's QObject parent, still exists.
    capture.shutDown();
}

// Instances are named by rigName(), one per rig kind.
INSTANTIATE_TEST_SUITE_P(Cameras, CanonBehaviour, ::testing::Values(RigKind::Simulator, RigKind::Ptpip, RigKind::Eos),
                         [](const auto &info) { return std::string(rigName(info.param)); });

} // namespace
} // namespace velano::testing
