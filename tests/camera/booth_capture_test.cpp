// The booth's photo capture against a fake Canon driver, its names and the overlay.
#include "booth_capture.h"
#include "fake_shot_camera.h"
#include "qt_app.h"

#include "atomic_file.h"
#include "clock.h"
#include "paths.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano {
namespace {
using namespace std::chrono_literals;
using testing::waitUntil;
namespace fs = std::filesystem;

// A local time of day on a fixed day, so every stamped file name in these tests is predictable.
std::chrono::system_clock::time_point at(int h, int m, int s)
{
    return fromLocal({2024, 1, 1, h, m, s});
}

// Joins the text of every file in the logs folder, or returns an empty string when the folder does
// not exist.
std::string logText()
{
    std::string all;
    const fs::path logs = resolvePath("logs");
    if (fs::exists(logs))
        for (const auto &entry : fs::directory_iterator(logs))
            all += readFileBytes(entry.path());
    return all;
}

class BoothCaptureTest : public ::testing::Test {
protected:
    BoothCaptureTest()
    {
        // The manual clock is installed before the capture is built, so its file stamps come from
        // that clock. The destructor removes it again.
        setClock(clock_);
        capture = std::make_unique<BoothCapture>(settings);
        bind();
    }
    ~BoothCaptureTest() override { setClock(nullptr); }

    // A fresh capture needs the fake Canon and callbacks again. The script and log are shared
    // pointers kept by the fixture, so earlier settings on them still apply.
    void bind()
    {
        capture->setCanon(testing::fakeCanon(script, log));
        capture->onShotFinished = [this](const ShotOutcome &o) { outcomes.push_back(o); };
        capture->onStatusCode = [this](int code) { codes.push_back(code); };
        capture->onTrace = [this](const std::string &line) { traces.push_back(line); };
    }
    // Rebuilds the capture with the new waitMs and binds it. Tests call this before StartCanon.
    void withWait(int ms)
    {
        settings.waitMs = ms;
        capture = std::make_unique<BoothCapture>(settings);
        bind();
    }
    bool shotEnded()
    {
        return waitUntil([&] { return !outcomes.empty(); }, 5s);
    }

    velano::testing::TempHome home;
    QCoreApplication &app = testing::qtApp();
    // 12:00:05 gives the 120005 part of every planned name below. The clock only moves when a test
    // calls advance.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(at(12, 0, 5));
    CaptureSettings settings;
    std::shared_ptr<testing::FakeCanonScript> script = std::make_shared<testing::FakeCanonScript>();
    std::shared_ptr<testing::FakeCanonLog> log = std::make_shared<testing::FakeCanonLog>();
    std::unique_ptr<BoothCapture> capture;
    std::vector<ShotOutcome> outcomes;
    std::vector<int> codes;
    std::vector<std::string> traces;
};

TEST_F(BoothCaptureTest, CanonShotLandsExactlyOnThePlannedFile)
{
    capture->StartCanon();
    // StartCanon returns before the connection is reported, so a shot asked for at once may not
    // find a connected camera.
    EXPECT_FALSE(capture->CanonConnected()) << "the connection reports later";
    ASSERT_TRUE(waitUntil([&] { return capture->CanonConnected(); }, 5s));
    capture->takePhoto(3);
    EXPECT_TRUE(capture->Busy());
    ASSERT_TRUE(shotEnded());
    EXPECT_FALSE(capture->Busy());

    const std::string planned = programFolder() + "tmp/Img20240101120005_3.jpg";
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].photoNumber, 3);
    EXPECT_EQ(outcomes[0].path, planned);
    EXPECT_FALSE(outcomes[0].statusCode);
    EXPECT_TRUE(fs::exists(planned));
    EXPECT_EQ(log->names.back(), "Img20240101120005_3.jpg");
    EXPECT_EQ(log->folders.back(), programFolder() + "tmp/");
    // Live view is switched off exactly once, and before the shot.
    EXPECT_EQ(log->liveView, std::vector<bool>{false}) << "live view off before the shot";
    EXPECT_EQ(log->takePictures, 1);
    EXPECT_EQ(log->pressShutters, 0);
    EXPECT_EQ(traces, std::vector<std::string>{"3=" + planned});
    EXPECT_TRUE(codes.empty());
    EXPECT_NE(logText().find("Init canon "), std::string::npos);
}

TEST_F(BoothCaptureTest, PictureOnTheSecondAttemptEndsTheShotWithoutAFault)
{
    withWait(100);
    // The picture arrives on the second attempt. The first attempt uses takePicture and the second
    // uses pressShutter, which is why each count is 1.
    script->arriveOnShot = 2;
    capture->StartCanon();
    capture->takePhoto(1);
    ASSERT_TRUE(shotEnded());
    EXPECT_FALSE(outcomes[0].statusCode);
    EXPECT_EQ(log->takePictures, 1);
    EXPECT_EQ(log->pressShutters, 1);
    EXPECT_EQ(log->reconnects, 0) << "no re-initialisation";
}

TEST_F(BoothCaptureTest, ThirdAttemptConnectsTheSameDriverAgain)
{
    withWait(100);
    // The first two attempts fail. The driver is reconnected before the third, giving one
    // takePicture, two pressShutter calls, one connect and one reconnect. lastError 7 is what the
    // log shows after "Canon 4 ERROR:".
    script->arriveOnShot = 3;
    script->lastError = 7;
    capture->StartCanon();
    capture->takePhoto(1);
    ASSERT_TRUE(shotEnded());
    EXPECT_FALSE(outcomes[0].statusCode);
    EXPECT_EQ(log->connects, 1);
    EXPECT_EQ(log->reconnects, 1);
    EXPECT_EQ(log->pressShutters, 2);
    EXPECT_EQ(log->names.back(), "Img20240101120005_1.jpg") << "the reconnected camera gets the same name";
    const std::string text = logText();
    EXPECT_NE(text.find("; InitCanon\r\n"), std::string::npos);
    EXPECT_NE(text.find("; Canon 4 ERROR:7"), std::string::npos);
}

TEST_F(BoothCaptureTest, PictureThatNeverArrivesEndsWithStatus8AfterThreeAttempts)
{
    withWait(50);
    script->arriveOnShot = 0;
    // 0x8D is 141 and 0x81 is 129, which are the decimal values the log lines below expect.
    script->takePictureStatus = 0x8D;
    script->pressShutterStatus = 0x81;
    capture->StartCanon();
    capture->takePhoto(2);
    ASSERT_TRUE(shotEnded());
    EXPECT_EQ(outcomes[0].statusCode, std::optional<int>(8));
    EXPECT_EQ(outcomes[0].path, programFolder() + "tmp/Img20240101120005_2.jpg") << "the planned path is kept";
    // The shot stops at three attempts in all, counting both kinds of call.
    EXPECT_EQ(log->takePictures + log->pressShutters, 3);
    const std::string text = logText();
    EXPECT_NE(text.find("; Canon 2 ERROR:141\r\n"), std::string::npos);
    EXPECT_NE(text.find("; Canon  3 ERROR:129\r\n"), std::string::npos);
    EXPECT_NE(text.find("; Canon 5 ERROR:129\r\n"), std::string::npos);
}

TEST_F(BoothCaptureTest, ZeroWaitRunsEachAttemptAsSoonAsTheShutterAnswers)
{
    withWait(0);
    script->arriveOnShot = 0;
    // The shutter answers after 30 ms. With no wait, each next attempt starts from that answer, so
    // three failed attempts take about 90 ms and stay well under the 2 s bound.
    script->reportMs = 30;
    capture->StartCanon();
    const auto start = std::chrono::steady_clock::now();
    capture->takePhoto(1);
    EXPECT_TRUE(capture->Busy()) << "the shutter's answer comes later";
    ASSERT_TRUE(shotEnded());
    EXPECT_EQ(outcomes[0].statusCode, std::optional<int>(8));
    EXPECT_EQ(log->takePictures + log->pressShutters, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "no wait for a picture in between";
}

// The shutter's answer and the picture race: either may come first.
class ShutterAnswerTiming : public BoothCaptureTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShutterAnswerTiming, PictureOnTheFirstAttemptEndsTheShot)
{
    // A one-second wait leaves room for both orders of answer and picture, and exactly one attempt
    // must be made in either case.
    withWait(1000);
    script->reportMs = GetParam();
    capture->StartCanon();
    capture->takePhoto(1);
    ASSERT_TRUE(shotEnded());
    EXPECT_FALSE(outcomes[0].statusCode);
    EXPECT_EQ(log->takePictures + log->pressShutters, 1);
}

// Shutter answers at 0 ms and at 60 ms cover the answer arriving before the picture and after it.
INSTANTIATE_TEST_SUITE_P(AnswerAfterMs, ShutterAnswerTiming, ::testing::Values(0, 60));

TEST_F(BoothCaptureTest, ShutterAnswerAfterTheCaptureIsGoneIsDropped)
{
    script->reportMs = 50;
    capture->StartCanon();
    capture->takePhoto(1);
    // The capture is destroyed inside the 50 ms before the shutter answers. No outcome may then
    // arrive within 200 ms.
    capture.reset(); // the booth closes mid-shot
    EXPECT_FALSE(waitUntil([&] { return !outcomes.empty(); }, 200ms));
}

TEST_F(BoothCaptureTest, DownloadThatNeverReportsAHundredPercentCountsAsNotArrived)
{
    withWait(100);
    // The download's progress stops at 99 percent. The file is written, but the shot still counts
    // as not arrived and ends with status 8.
    script->finalPercent = 99;
    capture->StartCanon();
    capture->takePhoto(1);
    ASSERT_TRUE(shotEnded());
    EXPECT_EQ(outcomes[0].statusCode, std::optional<int>(8));
    EXPECT_TRUE(fs::exists(outcomes[0].path)) << "even though the file is complete";
}

TEST_F(BoothCaptureTest, NoCameraAtStartUpIsStatus8AndLostInAShotIsStatus2)
{
    withWait(0);
    // The fake never connects, so start-up reports 8. The shot then adds 2 to the codes, while its
    // outcome carries 8.
    script->connects = false;
    capture->StartCanon();
    capture->takePhoto(1);
    ASSERT_TRUE(waitUntil([&] { return codes.size() >= 2 && !outcomes.empty(); }, 5s));
    EXPECT_EQ(codes, (std::vector<int>{8, 2}));
    EXPECT_EQ(outcomes[0].statusCode, std::optional<int>(8));
}

TEST_F(BoothCaptureTest, ClosingReleasesTheCanonOnlyWhenThereIsOne)
{
    // With no Canon started, shutting down must not call disconnect. After StartCanon it does, and
    // its last live-view call switches live view off.
    capture->shutDown();
    EXPECT_FALSE(log->disconnected);
    capture->StartCanon();
    capture->shutDown();
    EXPECT_TRUE(log->disconnected);
    EXPECT_FALSE(log->liveView.back());
}

TEST_F(BoothCaptureTest, WebCameraWithoutItsSetUpFileIsStatus2)
{
    // No config.dat is written here, so the web camera cannot be set up and status 2 is the only
    // code.
    settings.canon = false;
    capture = std::make_unique<BoothCapture>(settings);
    bind();
    TVideoCapture cap;
    capture->setWebCamera(&cap);
    capture->start();
    ASSERT_TRUE(waitUntil([&] { return !codes.empty(); }, 5s));
    EXPECT_EQ(codes, std::vector<int>{2});
    EXPECT_FALSE(capture->WebCameraReady());
    EXPECT_NE(logText().find("Init cameran "), std::string::npos);
}

TEST_F(BoothCaptureTest, ArchiveNamesAreStampedOrTakenAsGiven)
{
    // An empty name gets the clock's stamp under arc/, and the folder is created. A given name,
    // including one with a subfolder, is used as it stands under arc/, and that subfolder is
    // created too.
    const std::string first = ArchiveFileName("print", "");
    EXPECT_EQ(first, programFolder() + "arc/Img20240101120005_print.jpg");
    EXPECT_TRUE(fs::is_directory(programFolder() + "arc"));
    // Names are stamped to the second, so two calls in the same second collide until the clock
    // advances.
    EXPECT_EQ(ArchiveFileName("print"), first) << "the same second gives the same path";
    clock_->advance(1s);
    EXPECT_NE(ArchiveFileName("print"), first);
    EXPECT_EQ(ArchiveFileName("x", "Img20240101120005_1.jpg"), programFolder() + "arc/Img20240101120005_1.jpg");
    EXPECT_EQ(ArchiveFileName("x", "day/a.jpg"), programFolder() + "arc/day/a.jpg");
    EXPECT_TRUE(fs::is_directory(programFolder() + "arc/day"));
}

struct OverlayCase {
    const char *name;
    int windowWidth, windowHeight, frameWidth, frameHeight;
    double fraction;
    int offsetX, offsetY;
    OverlayGeometry expected;
};

// Lets gtest print a case by its name instead of dumping the raw struct bytes.
void PrintTo(const OverlayCase &c, std::ostream *os)
{
    *os << c.name;
}

class OverlayGeometryRule : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(OverlayGeometryRule, PlacesTheLivePicture)
{
    const OverlayCase &c = GetParam();
    CaptureSettings s;
    s.widthFraction = c.fraction;
    s.offsetX = c.offsetX;
    s.offsetY = c.offsetY;
    EXPECT_EQ(liveOverlayGeometry(c.windowWidth, c.windowHeight, c.frameWidth, c.frameHeight, s), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayGeometryRule,
    ::testing::Values(OverlayCase{"FullWidthCentredVertically", 1920, 1080, 640, 480, 1.0, 0, 0, {0, -180, 1920, 1440}},
                      OverlayCase{"DefaultEightyPercent", 1024, 768, 640, 480, 0.8, 0, 0, {102, 77, 819, 614}},
                      OverlayCase{"OffsetsMoveIt", 1024, 768, 640, 480, 0.8, 10, -5, {112, 72, 819, 614}},
                      OverlayCase{"WideFrame", 1280, 1024, 1280, 720, 0.5, 0, 0, {320, 332, 640, 360}},
                      OverlayCase{"UnknownFrameSizeIsFourByThree", 800, 600, 0, 0, 1.0, 0, 0, {0, 0, 800, 600}}),
    [](const auto &info) { return std::string(info.param.name); });

// The overlay the main window provides, recorded.
class RecordingOverlay final : public LiveOverlay {
public:
    int windowWidth() const override { return 1920; }
    int windowHeight() const override { return 1080; }
    bool isVisible() const override { return visible; }
    void setGeometry(const OverlayGeometry &g) override { geometries.push_back(g); }
    void setVisible(bool v) override { visible = v; }
    void raise() override { ++raised; }
    bool visible = false;
    int raised = 0;
    std::vector<OverlayGeometry> geometries;
};

TEST_F(BoothCaptureTest, ShowingTheOverlayTwiceChangesNothingTheSecondTime)
{
    settings.widthFraction = 1.0;
    capture = std::make_unique<BoothCapture>(settings);
    RecordingOverlay overlay;
    capture->setOverlay(&overlay);
    capture->ShowLiveOverlay(true);
    // The second call finds the overlay already visible and must set no geometry and raise nothing
    // more.
    capture->ShowLiveOverlay(true);
    EXPECT_TRUE(overlay.visible);
    EXPECT_EQ(overlay.raised, 1);
    ASSERT_EQ(overlay.geometries.size(), 1u);
    EXPECT_EQ(overlay.geometries[0], (OverlayGeometry{0, -180, 1920, 1440}));
    capture->ShowLiveOverlay(false);
    EXPECT_FALSE(overlay.visible);
}

} // namespace
} // namespace velano
