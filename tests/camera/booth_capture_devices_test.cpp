// The booth's photo capture on the simulated Canon and on the web camera's test device.
#include "booth_capture.h"
#include "booth_capture_canon.h"
#include "loop_watch.h"
#include "qt_app.h"

#include "atomic_file.h"
#include "clock.h"
#include "eds/eds_simulator.h"
#include "paths.h"
#include "support/temp_home.h"
#include "support/web_camera_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velano {
namespace {
using namespace std::chrono_literals;
using testing::waitUntil;
namespace fs = std::filesystem;

// SetUp chooses the simulated Canon, its script and the video test device through the environment.
// Tests that need another script also set it and call eds::simulator::configure directly.
class DeviceCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("VELANO_CAMERA", "simulator", 1);
        setenv("VELANO_CAMERA_SIM", "size=640x480;delay=50", 1);
        setenv("VELANO_VIDEO_TEST", "1", 1);
    }

    // Each call replaces the capture, which is parented to owner. The outcome, code and trace
    // vectors are not cleared, so entries from an earlier capture remain and later ones are
    // appended after them.
    void make(const CaptureSettings &settings)
    {
        capture = std::make_unique<BoothCapture>(settings, &owner);
        capture->setCanon(makeCanonShotCamera());
        capture->onShotFinished = [this](const ShotOutcome &o) { outcomes.push_back(o); };
        capture->onStatusCode = [this](int code) { codes.push_back(code); };
        capture->onTrace = [this](const std::string &line) { traces.push_back(line); };
    }

    velano::testing::TempHome home;
    QCoreApplication &app = testing::qtApp();
    QObject owner;
    std::unique_ptr<BoothCapture> capture;
    std::vector<ShotOutcome> outcomes;
    std::vector<int> codes;
    std::vector<std::string> traces;
};

TEST_F(DeviceCapture, CanonShotOnTheSimulatorLandsOnThePlannedFile)
{
    eds::simulator::configure(eds::simulator::parseScript("size=640x480;delay=50"));
    CaptureSettings settings;
    make(settings);
    capture->start();
    // The shot is requested only after the connection reports, because the connection completes
    // later than start().
    ASSERT_TRUE(waitUntil([&] { return capture->CanonConnected(); }, 5s));
    capture->takePhoto(1);
    ASSERT_TRUE(waitUntil([&] { return !outcomes.empty(); }, 10s));
    EXPECT_FALSE(outcomes[0].statusCode);
    const std::string name = fs::path(outcomes[0].path).filename().string();
    EXPECT_EQ(outcomes[0].path, programFolder() + "tmp/" + name);
    EXPECT_EQ(name.substr(0, 3), "Img");
    EXPECT_TRUE(name.ends_with("_1.jpg"));
    const std::string jpeg = readFileBytes(outcomes[0].path);
    // FF D8 is the JPEG start-of-image marker, so the planned file holds a JPEG and not an empty
    // or partial write.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    capture->shutDown();
}

TEST_F(DeviceCapture, CanonShotThatNeverArrivesEndsWithStatus8)
{
    // The environment and the simulator are both switched to the noshot fault. The 200 ms wait
    // keeps the failing attempts short.
    setenv("VELANO_CAMERA_SIM", "size=640x480;fail=noshot", 1);
    eds::simulator::configure(eds::simulator::parseScript("size=640x480;fail=noshot"));
    CaptureSettings settings;
    settings.waitMs = 200;
    make(settings);
    capture->start();
    capture->takePhoto(1);
    ASSERT_TRUE(waitUntil([&] { return !outcomes.empty(); }, 10s));
    EXPECT_EQ(outcomes[0].statusCode, std::optional<int>(8));
    EXPECT_FALSE(fs::exists(outcomes[0].path));
}

TEST_F(DeviceCapture, SlowShutterKeepsTheEventLoopRunning)
{
    // shutter=1500 makes the simulated shutter take 1.5 s to answer.
    eds::simulator::configure(eds::simulator::parseScript("size=640x480;delay=50;shutter=1500"));
    make(CaptureSettings{});
    capture->start();
    // Waiting for the shutter's answer would hold the loop for 1.5 s; the bound leaves room
    // for a loaded machine.
    testing::LoopWatch watch;
    capture->takePhoto(1);
    ASSERT_TRUE(waitUntil([&] { return !outcomes.empty(); }, 10s));
    EXPECT_FALSE(outcomes[0].statusCode);
    EXPECT_TRUE(fs::exists(outcomes[0].path));
    EXPECT_LT(watch.longestGapMs(), 500);
}

TEST_F(DeviceCapture, ClosingMidShotDropsTheShuttersAnswer)
{
    eds::simulator::configure(eds::simulator::parseScript("size=640x480;delay=50;shutter=600"));
    make(CaptureSettings{});
    capture->start();
    capture->takePhoto(1);
    // 100 ms puts the capture in the middle of the 600 ms shutter before it is destroyed.
    waitUntil([] { return false; }, 100ms);
    capture.reset(); // the booth closes while the camera is still taking the shutter
    EXPECT_FALSE(waitUntil([&] { return !outcomes.empty(); }, 300ms));
    // The simulator still counts the shot, so the shot itself happened; only its answer never
    // reaches a callback.
    EXPECT_EQ(eds::simulator::shotsTaken(), 1);
}

// Writes the web camera's set-up file, config.dat in the temporary home, naming the device to
// open.
void writeSetUp(const velano::testing::TempHome &home, const std::string &device)
{
    testing::writeWebCameraSetUp(home.file("config.dat"), device);
}

TEST_F(DeviceCapture, WebCameraShotIsStoredAsABitmap)
{
    writeSetUp(home, kTestCameraName);
    CaptureSettings settings;
    settings.canon = false;
    make(settings);
    TVideoCapture cap;
    capture->setWebCamera(&cap);
    capture->start();
    // WebCameraReady is checked right after start(), with no wait, and start must have raised no
    // status code.
    ASSERT_TRUE(capture->WebCameraReady());
    EXPECT_TRUE(codes.empty());

    capture->takePhoto(2);
    ASSERT_TRUE(waitUntil([&] { return !outcomes.empty(); }, 10s));
    const ShotOutcome &shot = outcomes[0];
    EXPECT_FALSE(shot.statusCode);
    EXPECT_TRUE(shot.path.ends_with("_2.bmp"));
    EXPECT_EQ(shot.path.rfind(programFolder() + "tmp/Img", 0), 0u);
    const std::string bmp = readFileBytes(shot.path);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Byte 28 of a BMP header is the bit count, so 24 means three bytes per pixel.
    EXPECT_EQ(bmp[28], 24);
    // The 54-byte header plus 320 × 240 × 3 = 230400 pixel bytes gives 230454. No row padding is
    // expected because 320 × 3 = 960 is already a multiple of 4.
    EXPECT_EQ(bmp.size(), 54u + 320u * 240u * 3u);
    ASSERT_EQ(traces.size(), 2u);
    // The first trace names the planned .jpg and the second names the stored .bmp, both for shot
    // 2.
    EXPECT_TRUE(traces[0].starts_with("2=") && traces[0].ends_with("_2.jpg"));
    EXPECT_EQ(traces[1], "CAPTURE: 2=" + shot.path);

    // Frames keep coming after the shot but belong to no shot.
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(DeviceCapture, WebCameraErrorsAreStatus21AndAFailedStartIsStatus2)
{
    writeSetUp(home, "Camera That Is Not There");
    CaptureSettings settings;
    settings.canon = false;
    make(settings);
    TVideoCapture cap;
    capture->setWebCamera(&cap);
    capture->start();
    // A missing device ends start-up with status 2, and status 21 must have been reported
    // somewhere before it.
    ASSERT_TRUE(waitUntil([&] { return !codes.empty() && codes.back() == 2; }, 5s));
    EXPECT_NE(std::find(codes.begin(), codes.end(), 21), codes.end());
    EXPECT_FALSE(capture->WebCameraReady());
    std::string log;
    // Every file in the logs folder is joined, so the expected line may sit in any of them.
    for (const auto &entry : fs::directory_iterator(resolvePath("logs")))
        log += readFileBytes(entry.path());
    EXPECT_NE(log.find("; *** Error %x.\r\nCan't create video capture filter"), std::string::npos);
}

// A web camera that delivers no frame (here one whose preview never started): the shot
// is asked for twice, then ends as a camera failure; one lost during a shot ends it at once.
TEST_F(DeviceCapture, WebCameraWithoutAFrameOrLostIsACameraFailure)
{
    writeSetUp(home, "Camera That Is Not There");
    CaptureSettings settings;
    settings.canon = false;
    // 150 ms keeps the two requests for a frame short, so the failure arrives within the 5 s
    // bound.
    settings.waitMs = 150;
    make(settings);
    TVideoCapture cap;
    capture->setWebCamera(&cap);
    capture->start();
    ASSERT_TRUE(waitUntil([&] { return !codes.empty() && codes.back() == 2; }, 5s));

    capture->takePhoto(1);
    ASSERT_TRUE(waitUntil([&] { return !outcomes.empty(); }, 5s));
    EXPECT_EQ(outcomes[0].statusCode, std::optional<int>(kStatusCameraFailure));
    EXPECT_FALSE(capture->Busy());

    capture.reset();
    // A 60 s wait means only the device loss, never a timeout, can end shot 2 within 5 s. The new
    // capture is not started; it only needs the web camera attached.
    settings.waitMs = 60000;
    make(settings);
    capture->setWebCamera(&cap);
    capture->takePhoto(2);
    emit cap.OnDeviceLost();
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }, 5s));
    // Outcomes kept accumulating across both captures, so shot 2's result is at index 1.
    EXPECT_EQ(outcomes[1].statusCode, std::optional<int>(kStatusCameraFailure));
    EXPECT_EQ(outcomes[1].photoNumber, 2);
}

} // namespace
} // namespace velano
