// The kvsign program itself, started and closed the way the booth does it.
#include "pad_app.h"
#include "runtime_dir.h"

#include "close_request.h"
#include "processes.h"
#include "signpad_client.h"

#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

using namespace velano::signpad;
using velano::testing::PrivateRuntimeDir;
using velano::testing::TempHome;
namespace fs = std::filesystem;

namespace {

// Each test gets its own TempHome, private runtime folder and copy of kvsign. Members are built in
// declaration order, so home exists before runtime changes XDG_RUNTIME_DIR.
class SignpadProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        velano::testing::ensurePadApplication();
        // Gives only [FRAMES3] a 50 x 33 signature area, and startPad starts the pad with
        // img3.jpg.
        home.write("config.ini", "[FRAMES]\r\ncount=1\r\n[FRAMES3]\r\nPPW=50\r\nPPH=33\r\n");
        // A copy of its own in the test's installation: the pad is found by its path, so
        // tests running side by side never see each other's pad.
        program = home.file("kvsign").string();
        // copy_file throws if the target exists; the TempHome is new for every test, so the first
        // copy always succeeds.
        fs::copy_file(KVSIGN_PATH, program);
    }

    // TearDown runs before the members are destroyed, so any pad left running from this copy is
    // ended while its home and runtime folder still exist.
    void TearDown() override { endSignpads(program); }

    // Checks the condition before checking the deadline, then waits 20 ms with QTest::qWait. That
    // wait keeps Qt events flowing, so signals and spies still advance. It returns false only once
    // the condition has failed after ms milliseconds have passed (15 s by default).
    template <typename Condition> bool waitFor(Condition condition, int ms = 15000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    // Starts the pad as the booth does and waits until it takes close requests.
    void startPad()
    {
        // Gets the thumbnail's full path, but the expected command line names only its file name,
        // after the quoted program path.
        const SignpadStart start = startSignpad(program, (home.home() / "FRAMES/thumb/img3.jpg").string());
        ASSERT_EQ(start.result, StartResult::Started);
        EXPECT_EQ(start.commandLine, "\"" + program + "\" img3.jpg");
        // Only the socket's existence shows that the pad has come up far enough to take close
        // requests.
        ASSERT_TRUE(waitFor([this] { return fs::exists(closeRequestSocketPath()); })) << "the pad did not come up";
    }

    TempHome home;
    PrivateRuntimeDir runtime;
    std::string program;
};

} // namespace

TEST_F(SignpadProgramTest, CloseRequestWritesBothFilesAndEndsThePad)
{
    startPad();
    std::string detail;
    // detail is printed only when the outcome is not Saved.
    EXPECT_EQ(requestCloseAndWait(10000, &detail), CloseOutcome::Saved) << detail;
    // On an 800 x 600 screen the 50 x 33 area is sized from the stored fractions.
    const std::string records = home.read("tmp/podpis.dat");
    // The records file must start with "T;" and end with a CRLF; the bitmap must start with the
    // "BM" signature of the BMP format.
    EXPECT_EQ(records.substr(0, 2), "T;");
    EXPECT_EQ(records.substr(records.size() - 2), "\r\n");
    EXPECT_EQ(home.read("tmp/podpis.bmp").substr(0, 2), "BM");
    EXPECT_TRUE(waitFor([this] { return !isSignpadRunning(program); }));
    // Once the pad has exited, its close-request socket must be gone.
    EXPECT_FALSE(fs::exists(closeRequestSocketPath()));
}

TEST_F(SignpadProgramTest, BoothCloserReportsSavedFromTheEventLoop)
{
    startPad();
    SignpadCloser closer;
    QSignalSpy spy(&closer, &SignpadCloser::finished);
    closer.requestClose(10000);
    // Waits 12 s, longer than the closer's 10 s limit, so even an outcome other than Saved arrives
    // before the spy gives up.
    ASSERT_TRUE(spy.wait(12000));
    EXPECT_EQ(spy.at(0).at(0).value<CloseOutcome>(), CloseOutcome::Saved);
    EXPECT_TRUE(fs::exists(home.file("tmp/podpis.dat")));
    EXPECT_TRUE(fs::exists(home.file("tmp/podpis.bmp")));
}

TEST_F(SignpadProgramTest, SecondStartFindsThePadRunning)
{
    startPad();
    EXPECT_TRUE(isSignpadRunning(program));
    // A second start finds the pad and reports it, and no second process appears.
    EXPECT_EQ(startSignpad(program, "img3.jpg").result, StartResult::AlreadyRunning);
    EXPECT_EQ(velano::findProcesses(program).size(), 1u);
}

TEST_F(SignpadProgramTest, EndingByNameWritesNothing)
{
    startPad();
    EXPECT_TRUE(endSignpads(program));
    EXPECT_FALSE(isSignpadRunning(program));
    EXPECT_FALSE(fs::exists(home.file("tmp/podpis.dat")));
    EXPECT_FALSE(endSignpads(program));
}

TEST_F(SignpadProgramTest, TerminationSignalSavesLikeAClose)
{
    startPad();
    const auto pids = velano::findProcesses(program);
    ASSERT_EQ(pids.size(), 1u);
    ::kill(pids[0], SIGTERM);
    EXPECT_TRUE(waitFor([this] { return !isSignpadRunning(program); }));
    EXPECT_TRUE(fs::exists(home.file("tmp/podpis.dat")));
    EXPECT_TRUE(fs::exists(home.file("tmp/podpis.bmp")));
}

TEST_F(SignpadProgramTest, WithoutParameterEndsAtOnce)
{
    // With no thumbnail argument, kvsign exits with status 0 and writes no files.
    const auto result = velano::testing::run({program});
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fs::exists(home.file("tmp/podpis.dat")));
    EXPECT_FALSE(fs::exists(home.file("tmp/podpis.bmp")));
}

TEST_F(SignpadProgramTest, EndingRightAfterACloseRequestKeepsTheSignature)
{
    // The flow asks the pad to close on GoToNextPage and may end it by name in the very
    // next notification; the saving pad must not be cut off, and neither call waits.
    startPad();
    SignpadControl control(program);
    QSignalSpy closed(&control, &SignpadControl::closeFinished);
    QSignalSpy ended(&control, &SignpadControl::endFinished);
    control.requestClose();
    control.end();
    // Neither call blocks: no closeFinished signal has come yet when both have returned.
    EXPECT_EQ(closed.count(), 0);
    ASSERT_TRUE(ended.wait(15000));
    // By the time endFinished fires, the close has finished and reported Saved exactly once.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).value<CloseOutcome>(), CloseOutcome::Saved);
    EXPECT_TRUE(fs::exists(home.file("tmp/podpis.dat")));
    EXPECT_TRUE(fs::exists(home.file("tmp/podpis.bmp")));
    EXPECT_FALSE(isSignpadRunning(program));
}

TEST_F(SignpadProgramTest, ControlEndsAndStartsPadsInTheOrderAsked)
{
    startPad();
    SignpadControl control(program);
    QSignalSpy ended(&control, &SignpadControl::endFinished);
    control.end();
    ASSERT_TRUE(ended.wait(5000));
    // endFinished carries true when a pad was ended.
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    EXPECT_FALSE(isSignpadRunning(program));
    EXPECT_FALSE(fs::exists(home.file("tmp/podpis.dat")));

    // A start the guest's next page asks for, and an end right after it: the end wins.
    control.start("img3.jpg");
    EXPECT_TRUE(control.running());
    control.end();
    EXPECT_FALSE(control.running());
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(isSignpadRunning(program));

    control.start("img3.jpg");
    EXPECT_TRUE(waitFor([this] { return isSignpadRunning(program); }));
}

TEST_F(SignpadProgramTest, ToolClosesAndEndsThePad)
{
    using velano::testing::runTool;
    // "running" prints 1 or 0; "close" without --program exits with status 1 and starts its output
    // with "not running" when no pad answers.
    EXPECT_EQ(runTool({"signpad", "running", "--program", program}).out, "0\n");
    const auto notRunning = runTool({"signpad", "close", "--timeout", "500"});
    EXPECT_EQ(notRunning.status, 1);
    EXPECT_EQ(notRunning.out.substr(0, 11), "not running");

    startPad();
    EXPECT_EQ(runTool({"signpad", "running", "--program", program}).out, "1\n");
    const auto closed = runTool({"signpad", "close"});
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.out, "saved\n");
    EXPECT_TRUE(fs::exists(home.file("tmp/podpis.dat")));
    ASSERT_TRUE(waitFor([this] { return !isSignpadRunning(program); }));

    startPad();
    // "end" prints 1 when it ended a pad.
    EXPECT_EQ(runTool({"signpad", "end", "--program", program}).out, "1\n");
    EXPECT_FALSE(isSignpadRunning(program));
}
