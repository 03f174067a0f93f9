// The booth's camera wired to the visit flow: a shot asked for by the flow comes back to it.
#include "booth_camera.h"
#include "visit_files.h"
#include "fake_shot_camera.h"
#include "qt_app.h"

#include "paths.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace velano::booth {
namespace {
using namespace std::chrono_literals;
using velano::testing::waitUntil;

// A catalog with exactly one active pattern, whose thumbnail sits under FRAMES/thumb in the
// program folder. Any thumbnail maps to pattern 1, and every pattern has one slot and no
// signature, which matches the single shot number the first test expects.
class OnePattern final : public PatternCatalog {
public:
    std::vector<std::string> listActivePatterns() override { return {programFolder() + "FRAMES/thumb/img1.jpg"}; }
    int findPatternByThumb(const std::string &) override { return 1; }
    int countSlots(int) override { return 1; }
    bool wantsSignature(int) override { return false; }
};

// The main window's effects, reduced to what a shot needs: navigations come back
// completed, photos go to the booth's camera, files are the booth's own.
class Effects final : public VisitFileEffects {
public:
    BoothFlow *flow = nullptr;
    BoothCamera *camera = nullptr;
    std::vector<int> shots;

    // Completion is posted to the event loop with a zero delay rather than called directly. It
    // therefore reaches the flow after navigate returns, instead of re-entering the flow inside
    // its own call. settle() is what gives the loop the chance to deliver it.
    void navigate(const std::string &target) override
    {
        QTimer::singleShot(0, [this, target] { flow->navigateComplete(target); });
    }
    // The photo number is recorded before the camera is asked, so the test sees what the flow
    // requested even when the camera then fails.
    void takePhoto(const ShotRequest &request) override
    {
        shots.push_back(request.photoNumber);
        camera->takePhoto(request.photoNumber);
    }
    // Only navigation, photos and live preview reach real code. Every other effect does nothing,
    // and the signature pad is always reported as not running.
    void showLivePreview(bool visible) override { camera->showLivePreview(visible); }
    void compose(const ComposeRequest &) override {}
    void applyEdits(const EditRequest &) override {}
    void startPrint(const PrintRequest &) override {}
    void startSend(const SendRequest &) override {}
    bool isSignaturePadRunning() override { return false; }
    void startSignaturePad(const PadRequest &) override {}
    void closeSignaturePadWindow() override {}
    void endSignaturePad() override {}
    void statusCodeChanged(int) override {}
    void showStatusPanel(int, const std::string &) override {}
    void startTimer(TimerId, std::chrono::milliseconds) override {}
    void stopTimer(TimerId) override {}
    void keepKiosk(bool) override {}
    void showTimeOutCount(int) override {}
    void showPasswordGate() override {}
    void closeBooth() override {}
    void switchOff(bool) override {}
    void trace(const std::string &) override {}
};

// A 100 ms wait keeps the no-picture test, which waits out every attempt, well inside its 10 s
// bound.
CaptureSettings quickWaits()
{
    CaptureSettings settings;
    settings.waitMs = 100;
    return settings;
}

class BoothCameraTest : public ::testing::Test {
protected:
    // The fake Canon shares script and log with the fixture, so a test can change
    // script->arriveOnShot before capture.start(). The effects' pointers are set here because
    // effects is built before the flow and camera it calls.
    BoothCameraTest()
    {
        home.write("config.ini", "[options]\r\nTimePrint=20\r\nTimePrintCopy=20\r\nofftime=0\r\nmin=1\r\n");
        capture.setCanon(velano::testing::fakeCanon(script, log));
        effects.flow = &flow;
        effects.camera = &camera;
        effects.useFiles(files);
    }

    // Walks the flow from start to the TakePhoto page by reporting each page's navigation as
    // complete, settling after each so posted completions and camera events run. Only the last
    // note, TakePhoto, makes the flow ask for a shot.
    void toTakePhoto()
    {
        flow.startUp(FlowSettings{});
        flow.activate();
        settle();
        for (const char *note : {"StartAnimation.html#StartAnimation-GoToNextPage",
                                 "SelectPattern.html#SelectPattern-SelectedPattern-patt0",
                                 "PrepareToPhotos.html#PrepareToPhotos-GoToNextPage",
                                 "CountDown.html#CountDown-GoToNextPage", "TakePhoto.html#TakePhoto-TakePhoto"}) {
            flow.navigateComplete(programFolder() + "patterns/" + note);
            settle();
        }
    }
    // The predicate is never true, so this just runs the event loop for 30 ms; the false result is
    // ignored.
    void settle()
    {
        waitUntil([] { return false; }, 30ms);
    }

    // Members are built in declaration order. home comes first so every later member sees the
    // temporary home, effects precedes the flow that holds it, and camera comes last because it
    // needs both flow and capture.
    velano::testing::TempHome home;
    QCoreApplication &app = velano::testing::qtApp();
    std::shared_ptr<velano::testing::FakeCanonScript> script = std::make_shared<velano::testing::FakeCanonScript>();
    std::shared_ptr<velano::testing::FakeCanonLog> log = std::make_shared<velano::testing::FakeCanonLog>();
    OnePattern catalog;
    Effects effects;
    BoothFlow flow{effects, catalog};
    VisitFiles files{flow.settings(), catalog, [](const std::string &) {}};
    BoothCapture capture{quickWaits()};
    BoothCamera camera{flow, capture};
};

TEST_F(BoothCameraTest, FlowShotIsTakenAndRecorded)
{
    capture.start();
    toTakePhoto();
    ASSERT_EQ(effects.shots, std::vector<int>{1});
    ASSERT_TRUE(waitUntil([&] { return !flow.state().Busy; }, 5s));
    const std::string photo = flow.state().photo(1);
    // rfind with position 0 returns 0 only when the path starts with the prefix, so this is a
    // starts-with test.
    EXPECT_EQ(photo.rfind(programFolder() + "tmp/Img", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(photo));
    EXPECT_EQ(flow.state().StatusCode, 0);
}

TEST_F(BoothCameraTest, ShotWithoutPictureSetsTheFlowsStatus)
{
    // With arriveOnShot at 0 the fake never delivers a picture, so the shot has to end on the
    // capture's failure status.
    script->arriveOnShot = 0;
    capture.start();
    toTakePhoto();
    ASSERT_TRUE(waitUntil([&] { return !flow.state().Busy; }, 10s));
    EXPECT_EQ(flow.state().StatusCode, 8);
}

} // namespace
} // namespace velano::booth
