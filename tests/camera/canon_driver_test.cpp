// The Canon driver on the simulated camera: connection, shots and downloads, failures,
// the poll, exposure properties, camera events and live view.
#include "camera_test_support.h"
#include "loop_watch.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QThread>

#include <algorithm>
#include <filesystem>

namespace velano::testing {
namespace {

using namespace velano::eds;

// Adds event filters and a connect helper to the shared fixture; all the tests run on the
// simulator that SetUp configures.
class CanonDriver : public SimulatedCameraTest {
protected:
    // The download's own events, without connection and parameter events.
    std::vector<std::string> downloadEvents() const
    {
        std::vector<std::string> result;
        for (const auto &event : m_events)
            if (event.rfind("connect:", 0) != 0 && event != "params")
                result.push_back(event);
        return result;
    }
    bool seen(const std::string &event) const
    {
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }
    int countOf(const std::string &event) const
    {
        return static_cast<int>(std::count(m_events.begin(), m_events.end(), event));
    }
    TCanon &connected()
    {
        TCanon &canon = makeDriver();
        EXPECT_TRUE(canon.ConnectCamera(0));
        canon.SetFilePath(shotFolder());
        // The camera reports the save target the connection wrote; let that pass first.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        m_events.clear();
        return canon;
    }
    std::string planned(const std::string &name) const { return shotFolder() + "/" + name; }
};

TEST_F(CanonDriver, ConnectsAndDisconnects)
{
    TCanon &canon = makeDriver();
    EXPECT_EQ(canon.CameraName(), kNoCameraDetected);
    // Counting the cameras needs no connection: it is already 1 here, while the name is still
    // kNoCameraDetected.
    EXPECT_EQ(canon.CameraCount(), 1);
    ASSERT_TRUE(canon.ConnectCamera(0));
    EXPECT_TRUE(canon.IsConnect());
    EXPECT_EQ(canon.CameraName(), "Canon EOS Simulator");
    // Exactly one event, so connecting also raises no "params" through OnChangeParams here.
    EXPECT_EQ(m_events, std::vector<std::string>{"connect:1"});
    EXPECT_EQ(canon.LastError(), 0u);

    canon.DisconnectCamera();
    EXPECT_FALSE(canon.IsConnect());
    EXPECT_EQ(canon.CameraName(), kNoCameraDetected);
    EXPECT_EQ(m_events.back(), "connect:0");
}

// The connection as a job: the same outcome and events as the waiting form, reported later.
struct AsyncConnectCase {
    // name labels the instance, cameras goes into the simulator script, connects is the expected
    // result, and event is the connection event expected exactly once.
    const char *name;
    int cameras;
    bool connects;
    const char *event;
};

class CanonAsyncConnect : public CanonDriver, public ::testing::WithParamInterface<AsyncConnectCase> {};

TEST_P(CanonAsyncConnect, ReportsLaterWhatTheWaitingFormReturns)
{
    auto s = smallScript();
    // Zero cameras makes the connection fail. LastError() is still expected to be 0, because
    // having no camera is not an error.
    s.cameras = GetParam().cameras;
    script(s);
    TCanon &canon = makeDriver();
    std::vector<bool> results;
    canon.ConnectCameraAsync(0, [&](bool connected) { results.push_back(connected); });
    // Still empty straight after the call: the result arrives only through the event loop.
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{GetParam().connects});
    EXPECT_EQ(canon.IsConnect(), GetParam().connects);
    // The save target the connection writes is reported too ("params"), here before the end.
    EXPECT_EQ(countOf(GetParam().event), 1);
    // One connection event in total, of either kind, so the job does not report twice.
    EXPECT_EQ(countOf("connect:1") + countOf("connect:0"), 1);
    EXPECT_EQ(canon.LastError(), 0u);
}

void PrintTo(const AsyncConnectCase &c, std::ostream *os)
{
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CanonAsyncConnect,
                         ::testing::Values(AsyncConnectCase{"OneCamera", 1, true, "connect:1"},
                                           AsyncConnectCase{"NoCamera", 0, false, "connect:0"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The shot's last attempt connects the same driver again: the session is closed and
// opened anew on the worker, while the event loop runs on.
TEST_F(CanonDriver, ReconnectOpensTheSessionAgainWithoutHoldingTheLoop)
{
    auto s = smallScript();
    // Opening the session takes 800 ms. The gap bound of 300 ms shows that the wait did not happen
    // on the thread running the loop.
    s.openMs = 800;
    script(s);
    TCanon &canon = connected();
    LoopWatch watch;
    std::vector<bool> results;
    canon.ReconnectAsync([&](bool connected) { results.push_back(connected); });
    ASSERT_TRUE(waitFor([&] { return !results.empty(); }, 5000));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(canon.IsConnect());
    EXPECT_LT(watch.longestGapMs(), 300);

    m_events.clear();
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    // Canon_1.JPG, because this is the first shot this driver takes.
    EXPECT_EQ(canon.NewFile(), planned("Canon_1.JPG"));
}

TEST_F(CanonDriver, DefaultsAfterCreation)
{
    TCanon &canon = makeDriver();
    EXPECT_TRUE(canon.AutoSave());
    EXPECT_FALSE(canon.IsConnect());
    EXPECT_EQ(canon.FileName(), "CANON_");
    EXPECT_EQ(canon.FileNameProc().Prefix(), "Canon");
    // By default the path is the home folder with a trailing slash.
    EXPECT_EQ(canon.FilePath(), m_home->home().string() + "/");
    EXPECT_EQ(canon.NewFile(), "");
    EXPECT_TRUE(m_events.empty()); // creation does not connect
}

TEST_F(CanonDriver, ShotDownloadsWithEventsInOrder)
{
    TCanon &canon = connected();
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));

    const auto events = downloadEvents();
    // At least four events: the planned name, one or more progress steps ending in progress:100,
    // the name again, and "after".
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), "new:" + planned("Canon_1.JPG"));
    EXPECT_EQ(events[events.size() - 3], "progress:100");
    EXPECT_EQ(events[events.size() - 2], "new:" + planned("Canon_1.JPG"));
    EXPECT_EQ(events.back(), "after");
    int last = -1;
    // i runs from 1 while i + 2 < size, which covers every event between the first name and the
    // second. With six events that is indices 1 to 3, the last being progress:100, and each
    // percent must exceed the one before it.
    for (size_t i = 1; i + 2 < events.size(); ++i) {
        ASSERT_EQ(events[i].rfind("progress:", 0), 0u) << events[i];
        // substr(9) skips the nine characters of "progress:".
        const int percent = std::stoi(events[i].substr(9));
        EXPECT_GT(percent, last);
        last = percent;
    }
    EXPECT_EQ(canon.NewFile(), planned("Canon_1.JPG"));
    EXPECT_EQ(canonNewFile(), planned("Canon_1.JPG"));
    // 320x240 comes from smallScript().
    EXPECT_EQ(QImageReader(QString::fromStdString(planned("Canon_1.JPG"))).size(), QSize(320, 240));

    // The second picture, by the shutter button, takes the next number.
    m_events.clear();
    // Same folder and prefix, so the number counts on to 2.
    EXPECT_EQ(canon.PressShutter(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    EXPECT_EQ(canon.NewFile(), planned("Canon_2.JPG"));
    EXPECT_TRUE(std::filesystem::exists(planned("Canon_2.JPG")));
}

TEST_F(CanonDriver, ShotAsAJobReportsLaterOnTheDriversThread)
{
    TCanon &canon = connected();
    canon.SetLiveView(true);
    std::vector<EdsError> statuses;
    QThread *reportedOn = nullptr;
    canon.ShootAsync(false, true, [&](EdsError status) {
        statuses.push_back(status);
        reportedOn = QThread::currentThread();
    });
    // Empty right after the call: the status is reported later, through the event loop.
    EXPECT_TRUE(statuses.empty()) << "the shot's calls run on the driver's worker";
    ASSERT_TRUE(waitFor([&] { return !statuses.empty() && seen("after"); }));
    EXPECT_EQ(statuses, std::vector<EdsError>{EDS_ERR_OK});
    EXPECT_EQ(reportedOn, canon.thread());
    EXPECT_EQ(simulator::shotsTaken(), 1);
    EXPECT_EQ(canon.NewFile(), planned("Canon_1.JPG"));
    // Nonzero because the shot switched live view off, even though it was switched on before the
    // job.
    EXPECT_NE(canon.GrabLiveViewFrame(), 0u) << "live view was switched off before the shot";
}

TEST_F(CanonDriver, SlowShutterLeavesTheDriversThreadFree)
{
    auto s = smallScript();
    // A 1500 ms shutter against a 500 ms gap bound: a thread that waited for the shutter would
    // show a gap of about 1.5 s.
    s.shutterMs = 1500;
    script(s);
    TCanon &canon = connected();
    // A thread that waited for the shutter would stand still for 1.5 s; the bound leaves
    // room for a loaded machine.
    LoopWatch watch;
    bool reported = false;
    canon.ShootAsync(true, false, [&](EdsError) { reported = true; });
    ASSERT_TRUE(waitFor([&] { return reported; }));
    EXPECT_LT(watch.longestGapMs(), 500);
    EXPECT_EQ(simulator::shotsTaken(), 1);
}

TEST_F(CanonDriver, DriverDestroyedMidShotNeverReports)
{
    auto s = smallScript();
    s.shutterMs = 400;
    script(s);
    TCanon &canon = connected();
    bool reported = false;
    // The first shot's 400 ms shutter is still running when the driver is destroyed, so the second
    // shot and the connection are still waiting in the queue.
    canon.ShootAsync(false, true, [&](EdsError) { reported = true; });
    // Queued behind the first:
    canon.ShootAsync(true, false, [&](EdsError) { reported = true; });
    canon.ConnectCameraAsync(0, [&](bool) { reported = true; });
    // Blocks this thread without running events, so no report can arrive before the reset.
    QThread::msleep(50);
    m_canon.reset();
    // A 300 ms pump after the reset gives any stray report a chance to arrive and flip reported.
    EXPECT_FALSE(waitFor([&] { return reported; }, 300));
    EXPECT_EQ(simulator::shotsTaken(), 1) << "the second shot never started";
}

TEST_F(CanonDriver, CompleteFileNameIsUsedVerbatim)
{
    TCanon &canon = connected();
    canon.SetFileName("Img20240101120000_1.jpg");
    // A name with its own extension sets Overwrite() and is used as it stands, without a number.
    EXPECT_TRUE(canon.FileNameProc().Overwrite());
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    EXPECT_EQ(canon.NewFile(), planned("Img20240101120000_1.jpg"));
    EXPECT_TRUE(std::filesystem::exists(planned("Img20240101120000_1.jpg")));
}

TEST_F(CanonDriver, EmptyFileNameStartsWithBlank)
{
    TCanon &canon = connected();
    canon.SetFileName("");
    // With an empty name there is no prefix, so the number comes first: "_1.JPG".
    EXPECT_FALSE(canon.FileNameProc().lPrefix());
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    EXPECT_EQ(canon.NewFile(), planned("_1.JPG"));
}

TEST_F(CanonDriver, MissingFolderKeepsThePreviousOne)
{
    TCanon &canon = connected();
    // The folder does not exist, so the driver, the name processor and canonFilePath() all keep
    // the shot folder with its trailing slash.
    canon.SetFilePath(m_home->home().string() + "/no-such-folder");
    EXPECT_EQ(canon.FilePath(), shotFolder() + "/");
    EXPECT_EQ(canon.FileNameProc().FilePath(), shotFolder() + "/");
    EXPECT_EQ(canonFilePath(), shotFolder() + "/");
}

TEST_F(CanonDriver, DownloadFailureReportsDownloadError)
{
    auto s = smallScript();
    s.fault = simulator::Fault::DownloadError;
    script(s);
    TCanon &canon = connected();
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    // No progress events at all: the planned name, then kDownloadError in its place, then "after".
    EXPECT_EQ(downloadEvents(), (std::vector<std::string>{"new:" + planned("Canon_1.JPG"),
                                                          std::string("new:") + kDownloadError, "after"}));
    EXPECT_EQ(canon.NewFile(), kDownloadError);
}

TEST_F(CanonDriver, UnwritableDestinationIsADownloadError)
{
    TCanon &canon = connected();
    canon.SetFileName("taken.jpg");
    // A directory at the planned path makes creating the file fail, and the driver logs the create
    // call with EDS_ERR_FILE_OPEN_ERROR.
    std::filesystem::create_directory(planned("taken.jpg")); // the planned name cannot be a file
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    EXPECT_EQ(canon.NewFile(), kDownloadError);
    EXPECT_NE(logText().find("Cannon err:EdsCreateFileStream,  " + std::to_string(EDS_ERR_FILE_OPEN_ERROR)),
              std::string::npos)
        << logText();
}

TEST_F(CanonDriver, EventsRunOnTheDriversThread)
{
    TCanon &canon = connected();
    std::vector<QThread *> threads;
    canon.OnNewFile = [&](TCanon *, const std::string &) { threads.push_back(QThread::currentThread()); };
    canon.OnProgress = [&](TCanon *, uint32_t) { threads.push_back(QThread::currentThread()); };
    // These handlers replace makeDriver()'s, so this one still records "after" for the wait below.
    canon.OnAfterDownload = [&](TCanon *) {
        threads.push_back(QThread::currentThread());
        m_events.push_back("after");
    };
    canon.OnChangeParams = [&](TCanon *) { threads.push_back(QThread::currentThread()); };
    // Adds an OnChangeParams call to the calls the shot makes, so the thread check covers property
    // events too.
    simulator::raisePropertyChanged(kEdsPropID_Tv, 0x70);
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    // At least four calls: the two file announcements, at least one progress step and "after",
    // plus the property change.
    ASSERT_GE(threads.size(), 4u);
    for (QThread *thread : threads)
        EXPECT_EQ(thread, canon.thread());
}

TEST_F(CanonDriver, ProgressShortOfHundredStillEndsTheDownload)
{
    auto s = smallScript();
    s.fault = simulator::Fault::ShortProgress;
    // The simulator stops reporting progress at 60. Either 60 or 59 is accepted, and 100 must
    // never appear.
    s.progressStop = 60;
    script(s);
    TCanon &canon = connected();
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    EXPECT_FALSE(seen("progress:100"));
    EXPECT_TRUE(seen("progress:60") || seen("progress:59"));
    EXPECT_EQ(canon.NewFile(), planned("Canon_1.JPG"));
}

TEST_F(CanonDriver, ShotThatNeverArrives)
{
    auto s = smallScript();
    s.fault = simulator::Fault::NoShot;
    script(s);
    TCanon &canon = connected();
    EXPECT_EQ(canon.TakePicture(), 0u);
    // Within 500 ms not even the planned-name announcement appears: nothing starts without a
    // picture.
    EXPECT_FALSE(waitFor([&] { return !downloadEvents().empty(); }, 500));
    EXPECT_EQ(simulator::shotsTaken(), 1);
}

TEST_F(CanonDriver, NoCamera)
{
    auto s = smallScript();
    s.cameras = 0;
    script(s);
    TCanon &canon = makeDriver();
    EXPECT_FALSE(canon.ConnectCamera(0));
    EXPECT_FALSE(canon.IsConnect());
    EXPECT_EQ(m_events, std::vector<std::string>{"connect:0"});
    EXPECT_EQ(canon.CameraCount(), 0);
    EXPECT_EQ(canon.CameraName(), kNoCameraDetected);
    // Without a camera both calls still return 0, and the simulator takes no picture.
    EXPECT_EQ(canon.TakePicture(), 0u);
    EXPECT_EQ(canon.PressShutter(), 0u);
    EXPECT_EQ(simulator::shotsTaken(), 0);
    canon.SetLiveView(false); // no camera: nothing happens, nothing fails
}

TEST_F(CanonDriver, UnplugAndReconnectThroughThePoll)
{
    TCanon &canon = connected();
    // The connection counted the cameras: the poll's ticks find nothing new and leave the
    // camera alone (connecting again would close the session under a shot).
    waitFor([] { return false; }, 2500);
    // gtest evaluates the streamed message only on failure, so front() is called only when
    // m_events is not empty.
    EXPECT_TRUE(m_events.empty()) << m_events.front();

    m_events.clear();
    simulator::unplug();
    // The poll keeps trying, so three connect:0 events come at least.
    ASSERT_TRUE(waitFor([&] { return countOf("connect:0") >= 3; })); // state event, failed reconnect, its result
    EXPECT_FALSE(canon.IsConnect());
    EXPECT_EQ(canon.CameraCount(), 0);

    m_events.clear();
    simulator::plug();
    ASSERT_TRUE(waitFor([&] { return seen("connect:1"); }));
    EXPECT_TRUE(canon.IsConnect());

    m_events.clear();
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    EXPECT_EQ(canon.NewFile(), planned("Canon_1.JPG"));
}

TEST_F(CanonDriver, UnplugDuringTheShot)
{
    auto s = smallScript();
    s.fault = simulator::Fault::UnplugOnShot;
    script(s);
    TCanon &canon = connected();
    EXPECT_EQ(canon.TakePicture(), 0u);
    ASSERT_TRUE(waitFor([&] { return seen("connect:0"); }));
    EXPECT_FALSE(canon.IsConnect());
    // The camera goes away before any picture, so nothing is announced or downloaded.
    EXPECT_TRUE(downloadEvents().empty());
}

TEST_F(CanonDriver, SetTvByNameWritesTheLaterCode)
{
    TCanon &canon = connected();
    // Names use the camera's display form, where a trailing quote marks whole seconds; the read
    // that follows shows the camera kept the written code.
    ASSERT_EQ(canon.SetTvByName("20\""), 0u);
    EXPECT_EQ(canon.Tv(), 0x15u);
    ASSERT_EQ(canon.ReadProperty(kEdsPropID_Tv), 0u);
    EXPECT_EQ(canon.Tv(), 0x15u); // the camera holds it
    std::string name;
    canon.GetTvName(name);
    EXPECT_EQ(name, "20\"");

    // 1/20 s: the later of 0x5B and 0x5C, a half stop this body does not offer.
    EXPECT_EQ(canon.SetTvByName("20"), EDS_ERR_INVALID_PARAMETER);
    EXPECT_EQ(canon.Tv(), 0x15u);
    // A name missing from the table returns 0 and leaves Tv untouched. A known speed the body does
    // not offer returns EDS_ERR_INVALID_PARAMETER instead.
    EXPECT_EQ(canon.SetTvByName("no such speed"), 0u);
    EXPECT_EQ(canon.Tv(), 0x15u);
}

TEST_F(CanonDriver, IsoNamesListsAndRefusedValues)
{
    TCanon &canon = connected();
    std::string name = "untouched";
    canon.GetIsoName(name);
    EXPECT_EQ(name, "100");
    ASSERT_EQ(canon.SetIsoByName("400"), 0u);
    EXPECT_EQ(canon.Iso(), 0x58u);
    EXPECT_NE(canon.SetIsoByName("6"), 0u); // the body does not offer ISO 6
    EXPECT_EQ(canon.Iso(), 0x58u);

    std::vector<std::string> names;
    for (const auto &item : canon.GetIsoList())
        names.push_back(item.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"100", "200", "400", "800", "1600", "3200", "6400"}));
    const auto tv = canon.GetTvList();
    ASSERT_FALSE(tv.empty());
    // The list runs from 30" onward, and its rows carry the code the camera uses.
    EXPECT_EQ(tv.front().Name, "30\"");
    EXPECT_EQ(tv.front().Row->Code, 0x10u);
    // Names are matched verbatim, including the leading space some short speeds carry.
    EXPECT_TRUE(std::any_of(tv.begin(), tv.end(), [](const auto &item) { return item.Name == " 8\""; }));
}

TEST_F(CanonDriver, PropertyReadsAndDescriptions)
{
    TCanon &canon = connected();
    // After this call the cached properties hold the simulator's values, as the reads that follow
    // show.
    EXPECT_EQ(canon.ReadProperty(0xFFFF), 0u);
    EXPECT_EQ(canon.AEMode(), 3u);
    EXPECT_EQ(canon.Tv(), 0x68u);
    EXPECT_EQ(canon.Av(), 0x28u);
    EXPECT_EQ(canon.Iso(), 0x48u);
    EXPECT_EQ(canon.ReadProperty(kEdsPropID_BatteryLevel), 0u);
    EXPECT_EQ(canon.BatteryLevel(), 100u);
    EXPECT_EQ(canon.LastIntValue(), 100u);
    EXPECT_EQ(canon.ReadPropertyDesc(0xFFFF), 0u);
    // Seven elements, matching the seven ISO names in the list.
    EXPECT_EQ(canon.GetPropertyDesc(kEdsPropID_ISOSpeed).numElements, 7);
    const EdsPropertyDesc none = canon.GetPropertyDesc(kEdsPropID_Evf_OutputDevice); // no cache slot
    EXPECT_EQ(none.numElements, 0);
    // Unlike 0xFFFF, an id the simulator does not know fails.
    EXPECT_NE(canon.ReadProperty(0x1234), 0u);
}

TEST_F(CanonDriver, PropertyEventsUpdateTheCacheAndNotify)
{
    TCanon &canon = connected();
    simulator::raisePropertyChanged(kEdsPropID_WhiteBalance, 4);
    simulator::raisePropertyChanged(kEdsPropID_JpegQuality, 5); // not one of the cached five
    ASSERT_TRUE(waitFor([&] { return countOf("params") >= 2; }));
    EXPECT_EQ(canon.WB(), 4u);
    // The driver's cached value stays 0, yet the "params" notice was still counted.
    EXPECT_EQ(canon.JpegQuality(), 0u);
}

// Each driver gets the events of its own camera: a driver made later (which holds no
// camera) takes none of them, and once the connected one is gone its camera's events reach
// nobody.
TEST_F(CanonDriver, EventsReachTheDriverThatHoldsTheCamera)
{
    TCanon &canon = connected();
    int laterParams = 0;
    // Made with its default argument and never connected, so it holds no camera.
    auto later = std::make_unique<TCanon>();
    later->OnChangeParams = [&](TCanon *) { ++laterParams; };
    simulator::raisePropertyChanged(kEdsPropID_WhiteBalance, 4);
    ASSERT_TRUE(waitFor([&] { return countOf("params") >= 1; }));
    EXPECT_EQ(canon.WB(), 4u);
    EXPECT_EQ(laterParams, 0);
    EXPECT_EQ(later->WB(), 0u);

    m_canon.reset();
    simulator::raisePropertyChanged(kEdsPropID_WhiteBalance, 2);
    // Pumps 200 ms so that a stray event would have had its chance to reach the later driver.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(laterParams, 0);
}

TEST_F(CanonDriver, CameraStateEvents)
{
    TCanon &canon = connected();
    // Warnings and errors of the body change nothing of the connection.
    simulator::raiseStateEvent(kEdsStateEvent_WillSoonShutDown, 5);
    simulator::raiseStateEvent(kEdsStateEvent_CaptureError, 7);
    simulator::raiseStateEvent(kEdsStateEvent_InternalError, 0);
    simulator::raiseStateEvent(kEdsStateEvent_Shutdown, 0);
    ASSERT_TRUE(waitFor([&] { return seen("connect:0"); }));
    // Only the Shutdown event made a connection event; the three before it added nothing to
    // m_events.
    EXPECT_EQ(m_events, std::vector<std::string>{"connect:0"});
    EXPECT_FALSE(canon.IsConnect());
    // This event is enough to bring the connection back, which waitFor checks through IsConnect().
    simulator::raiseStateEvent(kEdsStateEvent_ShutDownTimerUpdate, 0);
    ASSERT_TRUE(waitFor([&] { return canon.IsConnect(); }));
}

TEST_F(CanonDriver, CameraHeldElsewhereIsLogged)
{
    auto s = smallScript();
    s.fault = simulator::Fault::Busy;
    script(s);
    TCanon &canon = makeDriver();
    canon.ConnectCamera(0);
    // The logged line ends in "\r\n", and the search includes it.
    EXPECT_NE(logText().find("Cannon err:EdsOpenSession,  192\r\n"), std::string::npos) << logText();
    EXPECT_NE(canon.LastError(), 0u);
}

TEST_F(CanonDriver, LiveViewFrameAtTheHostsSize)
{
    TCanon &canon = connected();
    QImage frame;
    // Gets the camera's frame size, 960x640, and may replace it: the frame then arrives at 480x320
    // in RGB888.
    canon.OnImageSize = [](int &width, int &height) {
        EXPECT_EQ(width, 960);
        EXPECT_EQ(height, 640);
        width = 480;
        height = 320;
    };
    canon.OnImageUpdated = [&](const QImage &bitmap) { frame = bitmap; };

    canon.SetLiveView(false);
    EXPECT_NE(canon.GrabLiveViewFrame(), 0u); // not sent to the host
    EXPECT_TRUE(frame.isNull());

    canon.SetLiveView(true);
    ASSERT_EQ(canon.GrabLiveViewFrame(), 0u);
    EXPECT_EQ(frame.size(), QSize(480, 320));
    EXPECT_EQ(frame.format(), QImage::Format_RGB888);
}

TEST_F(CanonDriver, LiveViewAsJobsKeepsTheirOrderAndComesAtTheCamerasSize)
{
    TCanon &canon = connected();
    std::vector<QImage> frames;
    auto keep = [&](const QImage &frame) { frames.push_back(frame); };
    // The jobs run in order. The first grab comes after live view is on and the second after it is
    // off, so only the first frame has content.
    canon.SetLiveViewAsync(true);
    canon.GrabLiveViewFrameAsync(keep);
    canon.SetLiveViewAsync(false);
    canon.GrabLiveViewFrameAsync(keep);
    EXPECT_TRUE(frames.empty());
    ASSERT_TRUE(waitFor([&] { return frames.size() == 2; }));
    // Without an OnImageSize handler the frame keeps the camera's own size.
    EXPECT_EQ(frames[0].size(), QSize(960, 640));
    EXPECT_EQ(frames[0].format(), QImage::Format_RGB888);
    EXPECT_TRUE(frames[1].isNull()) << "live view was off by then";
}

TEST_F(CanonDriver, LiveViewIsRenewedBeforeTheCamerasLimit)
{
    auto s = smallScript();
    s.liveViewLimitMs = 400; // stands in for the bodies' 30 minutes
    script(s);
    TCanon &canon = connected();
    // Renewing every 150 ms stays ahead of the 400 ms limit. The 900 ms pump runs for more than
    // twice that limit.
    canon.SetLiveViewRenewal(std::chrono::milliseconds(150));
    canon.SetLiveViewAsync(true);
    waitFor([] { return false; }, 900);
    std::vector<QImage> frames;
    canon.GrabLiveViewFrameAsync([&](const QImage &frame) { frames.push_back(frame); });
    ASSERT_TRUE(waitFor([&] { return !frames.empty(); }));
    EXPECT_FALSE(frames[0].isNull()) << "live view still runs past the camera's limit";

    // A shot switches live view off, and then it stays off.
    canon.ShootAsync(false, true, [](EdsError) {});
    ASSERT_TRUE(waitFor([&] { return seen("after"); }));
    // After the shot, 400 ms is a full camera limit, long enough for a renewal to show if one were
    // still running.
    waitFor([] { return false; }, 400);
    canon.GrabLiveViewFrameAsync([&](const QImage &frame) { frames.push_back(frame); });
    ASSERT_TRUE(waitFor([&] { return frames.size() == 2; }));
    EXPECT_TRUE(frames[1].isNull());
}

TEST_F(CanonDriver, AutoSaveOffLeavesPicturesOnTheCamera)
{
    TCanon &canon = connected();
    canon.SetAutoSave(false);
    EXPECT_EQ(canon.TakePicture(), 0u);
    EXPECT_EQ(simulator::shotsTaken(), 1);
    // The picture is taken but never downloaded, so none of the download events appear.
    waitFor([] { return false; }, 500); // the picture is announced meanwhile
    EXPECT_TRUE(downloadEvents().empty());
}

} // namespace
} // namespace velano::testing
