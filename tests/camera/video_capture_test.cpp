// The web camera on GStreamer with the test device (VELANO_VIDEO_TEST=1).
#include "qt_app.h"
#include "support/run.h"
#include "support/temp_home.h"
#include "video_capture.h"

#include "atomic_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velano {
namespace {
using namespace std::chrono_literals;
using testing::waitUntil;

// Each test gets a fresh TVideoCapture and a temporary home. The fixture gathers every grabbed
// frame and every error text from the signals, so tests check them after pumping the event loop.
class TestCameraFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switch must be set before the devices are enumerated for the test camera to appear;
        // TestDeviceIsNotListedWithoutTheSwitch removes it again to show this.
        setenv("VELANO_VIDEO_TEST", "1", 1);
        testing::qtApp();
        QObject::connect(&cap, &TVideoCapture::OnBitmapGrabbed,
                         [this](const TCapturedBitmap &bitmap) { frames.push_back(bitmap); });
        QObject::connect(&cap, &TVideoCapture::OnErrorEvent,
                         [this](const std::string &text, long) { errors.push_back(text); });
        // Audio and file capture are off, so a started graph holds only the video preview unless a
        // test turns capture on.
        cap.WantAudio = cap.WantAudioPreview = cap.WantDVAudio = false;
        cap.WantCapture = false;
    }

    void selectTestCamera()
    {
        ASSERT_TRUE(cap.InitGraph());
        ASSERT_TRUE(cap.SetVideoDevice(kTestCameraName));
    }

    // Members are built in the order they are declared, so the temporary home exists before the
    // capture object and is destroyed after it; files the capture writes, such as capture.avi,
    // land in it.
    velano::testing::TempHome home;
    // Holding the application reference makes sure it exists before the capture object, which
    // needs it for queued signals and timers.
    QCoreApplication &app = testing::qtApp();
    TVideoCapture cap;
    std::vector<TCapturedBitmap> frames;
    std::vector<std::string> errors;
};

TEST_F(TestCameraFixture, TestDeviceIsListedWithItsModes)
{
    const auto names = cap.VideoDeviceNames(true);
    EXPECT_NE(std::find(names.begin(), names.end(), kTestCameraName), names.end());
    selectTestCamera();
    // The test device offers four modes; their order, as the tool test prints it, is 640x480 YUY2,
    // 320x240 YUY2, 1280x720 YUY2 and 640x480 RGB24.
    ASSERT_EQ(cap.GetVideoFormatCount(), 4);
    TVideoFormat mode;
    ASSERT_TRUE(cap.GetVideoFormatAt(0, mode));
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.height, 480);
    EXPECT_EQ(mode.bitCount, 16);
    EXPECT_EQ(media::subtypeName(mode.subType), "YUY2");
    ASSERT_TRUE(cap.GetVideoFormatAt(3, mode));
    EXPECT_EQ(media::subtypeName(mode.subType), "RGB24");
    EXPECT_EQ(mode.bitCount, 24);
}

TEST_F(TestCameraFixture, TestDeviceIsNotListedWithoutTheSwitch)
{
    // The switch is removed after SetUp, and VideoDeviceNames(true) enumerates again, so the
    // variable is read at enumeration time.
    unsetenv("VELANO_VIDEO_TEST");
    const auto names = cap.VideoDeviceNames(true);
    EXPECT_EQ(std::find(names.begin(), names.end(), kTestCameraName), names.end());
}

TEST_F(TestCameraFixture, PreviewGrabsFramesOfTheModeSizeAndStops)
{
    selectTestCamera();
    // Index 1 (320x240) comes first and then index 0 (640x480), so the preview is stopped and
    // started again in a different mode.
    for (int index : {1, 0}) {
        ASSERT_TRUE(cap.SetVideoFormatIndex(index));
        TVideoFormat mode;
        ASSERT_TRUE(cap.GetVideoFormat(mode));
        frames.clear();
        ASSERT_TRUE(cap.StartPreview());
        EXPECT_TRUE(cap.Previewing());
        // GrabFrame arms the grabber, and the frame arrives later through OnBitmapGrabbed, so the
        // test pumps the event loop and waits for it.
        ASSERT_TRUE(cap.GrabFrame());
        ASSERT_TRUE(waitUntil([&] { return !frames.empty(); }, 10s)) << "no frame";
        EXPECT_EQ(frames.front().width, mode.width);
        EXPECT_EQ(frames.front().height, mode.height);
        // Frames come as 24-bit pixels even though the YUY2 modes are 16-bit.
        EXPECT_EQ(frames.front().bitCount, 24);
        // For 320x240 the stride is 320 * 3 = 960 bytes, so 960 * 240 = 230400 bytes are expected.
        EXPECT_EQ(frames.front().bits.size(), static_cast<size_t>(frames.front().stride()) * mode.height);
        // The handler re-arms the grabber, so frames keep coming.
        ASSERT_TRUE(waitUntil([&] { return frames.size() >= 3; }, 10s));
        // LastFrame holds the preview's most recent frame and is separate from the grabbed
        // bitmaps.
        EXPECT_FALSE(cap.LastFrame().empty());
        // The test picture's bars: white at the top left, blue at the top right, and
        // not white at the bottom left, so rows are bottom-up as a bitmap wants them.
        uint8_t b, g, r;
        frames.front().pixel(0, 0, b, g, r);
        EXPECT_GT(std::min({b, g, r}), 150);
        frames.front().pixel(mode.width - 1, 0, b, g, r);
        EXPECT_GT(b, 150);
        EXPECT_LT(std::max(g, r), 80);
        frames.front().pixel(0, mode.height - 1, b, g, r);
        EXPECT_LT(std::min({b, g, r}), 150);
        ASSERT_TRUE(cap.StopPreview());
    }
    EXPECT_TRUE(errors.empty());

    // Stopped: the grabber cannot be armed and nothing more arrives.
    const size_t count = frames.size();
    // Once the preview is stopped, there is no running graph to arm, so GrabFrame fails.
    EXPECT_FALSE(cap.GrabFrame());
    // A condition that never holds just pumps the event loop for 300 ms, so a late queued frame
    // would show in the count.
    waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(frames.size(), count);
}

TEST_F(TestCameraFixture, GrabFrameWithoutAGraphReturnsFalse)
{
    selectTestCamera();
    // Before BuildGraph there is no graph, and after it the graph is not yet running; GrabFrame
    // fails in both cases.
    EXPECT_FALSE(cap.GrabFrame());
    ASSERT_TRUE(cap.BuildGraph());
    EXPECT_FALSE(cap.GrabFrame()) << "built but not running";
    waitUntil([] { return false; }, 200ms);
    EXPECT_TRUE(frames.empty());
}

TEST_F(TestCameraFixture, SavedSetUpSelectsDeviceAndModeAndStartsThePreview)
{
    // The saved set-up names the test camera and its 1280x720 YUY2 mode, and ApplyGraphConfig has
    // to find and start them on its own.
    TGraphConfig config;
    config.VCapSource = kTestCameraName;
    config.VCapMode.subType = MediaGuid::fromFourCC("YUY2");
    config.VCapMode.width = 1280;
    config.VCapMode.height = 720;
    config.VCapMode.bitCount = 16;
    config.WantAudio = false;
    cap.ApplyGraphConfig(config);
    EXPECT_FALSE(cap.WantCapture) << "the booth never captures to a file";
    // Index 2 is the third of the four modes, the only 1280x720 one, so the saved mode was matched
    // by its values.
    EXPECT_EQ(cap.CurrentVideoFormatIndex(), 2);
    ASSERT_TRUE(cap.Previewing());
    ASSERT_TRUE(cap.GrabFrame());
    ASSERT_TRUE(waitUntil([&] { return !frames.empty(); }, 10s));
    EXPECT_EQ(frames.front().width, 1280);

    TGraphConfig back;
    // The set-up read back names the same device and a mode that sameMode accepts as equal.
    cap.GetGraphConfig(back);
    EXPECT_EQ(back.VCapSource, kTestCameraName);
    EXPECT_TRUE(back.VCapMode.sameMode(config.VCapMode));
}

TEST_F(TestCameraFixture, PaletteDepthReportsTheGrabberAndPreviewsWithoutIt)
{
    selectTestCamera();
    // At an 8-bit palette depth the grabber cannot be installed. StartPreview still succeeds and
    // reports one error, and GrabFrame then fails while the preview keeps filling LastFrame.
    cap.BitmapPixelFormat = TPixelFormat::pf8bit;
    ASSERT_TRUE(cap.StartPreview());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front(), "Can't install SampleGrabber. Probably wrong color depth used?");
    EXPECT_FALSE(cap.GrabFrame());
    EXPECT_TRUE(waitUntil([&] { return !cap.LastFrame().empty(); }, 10s)) << "the preview still runs";
}

TEST_F(TestCameraFixture, BoothBuildReportsAMissingDeviceAndAbandonsTheBuild)
{
    ASSERT_TRUE(cap.InitGraph());
    // The result of selecting an unknown device is ignored on purpose; in the booth build the
    // failure shows when StartPreview builds the graph, through OnErrorEvent and with GraphBuilt
    // left false.
    cap.SetVideoDevice("no such camera");
    EXPECT_FALSE(cap.StartPreview());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front(),
              "Error %x.\r\nCan't create video capture filter - propably you havn't video capture device!");
    EXPECT_FALSE(cap.GraphBuilt());
}

TEST_F(TestCameraFixture, AdminBuildRaisesTheFormattedText)
{
    // The Admin build reports the same kind of problem in two ways: BuildGraph throws
    // EVideoCaptureError, and OnErrorMessage is raised with a caption and the text.
    TVideoCapture admin(TVideoCapture::Build::Admin);
    std::vector<std::string> shown;
    QObject::connect(&admin, &TVideoCapture::OnErrorMessage, [&](const std::string &caption, const std::string &text) {
        shown.push_back(caption + "|" + text);
    });
    admin.WantCapture = true;
    // With capture on, an empty capture file name is refused when the graph is built.
    admin.CaptureFileName = "";
    ASSERT_TRUE(admin.InitGraph());
    admin.SetVideoDevice(kTestCameraName);
    try {
        admin.BuildGraph();
        FAIL() << "no exception";
    } catch (const EVideoCaptureError &e) {
        EXPECT_STREQ(e.what(), "Capture filename required!");
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front(), "DirectShow - Capture|Capture filename required!");
}

// "config.dat" names the capture file; a name outside the program folder is refused.
TEST_F(TestCameraFixture, CaptureFileOutsideTheProgramFolderIsRefused)
{
    TVideoCapture admin(TVideoCapture::Build::Admin);
    admin.WantCapture = true;
    ASSERT_TRUE(admin.InitGraph());
    admin.SetVideoDevice(kTestCameraName);
    // The names are an absolute Unix path, a Windows parent step, a path that climbs out through a
    // subfolder, and a drive path; each is refused with the name added to the message.
    for (const char *name : {"/tmp/velano-outside.avi", "..\\outside.avi", "video/../../outside.avi", "C:\\x.avi"}) {
        admin.CaptureFileName = name;
        try {
            admin.BuildGraph();
            ADD_FAILURE() << name << ": no exception";
        } catch (const EVideoCaptureError &e) {
            EXPECT_EQ(std::string(e.what()), std::string("Capture filename must stay in the program folder: ") + name);
        }
    }
}

TEST_F(TestCameraFixture, CaptureToAviStopsAtTheTimeLimitAndCopiesTheTemporaryFile)
{
    selectTestCamera();
    ASSERT_TRUE(cap.SetVideoFormatIndex(1)); // 320 x 240 keeps the file small
    cap.WantCapture = true;
    // With a temporary file, the capture writes captemp.avi and then copies it to capture.avi, and
    // the temporary file is gone by the time OnStopCapture is seen.
    cap.UseTempFile = true;
    cap.UseTimeLimit = true;
    // With UseTimeLimit set, the capture ends by itself and raises OnStopCapture; the test only
    // waits up to 10 s for that signal.
    cap.TimeLimit = 1;
    int stops = 0;
    QObject::connect(&cap, &TVideoCapture::OnStopCapture, [&] { ++stops; });
    ASSERT_TRUE(cap.StartPreview());
    EXPECT_TRUE(cap.Capturing());
    ASSERT_TRUE(waitUntil([&] { return stops > 0; }, 10s));
    EXPECT_TRUE(errors.empty());
    // The preview runs on without capturing.
    EXPECT_TRUE(cap.Previewing());
    EXPECT_FALSE(cap.Capturing());

    EXPECT_FALSE(std::filesystem::exists(home.file("captemp.avi")));
    const std::string avi = readFileBytes(home.file("capture.avi"));
    ASSERT_GT(avi.size(), 1000u);
    EXPECT_EQ(avi.substr(0, 4), "RIFF");
    EXPECT_EQ(avi.substr(8, 4), "AVI ");
    // The idx1 chunk appears only once the capture has ended, so its presence shows the file was
    // closed properly.
    EXPECT_NE(avi.find("idx1"), std::string::npos) << "the index is written when the capture ends";
}

TEST_F(TestCameraFixture, ToolListsTheDeviceAndItsModes)
{
    const auto listed = velano::testing::runTool({"video", "list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find(std::string(kTestCameraName) + "\n"), std::string::npos);

    const auto modes = velano::testing::runTool({"video", "modes", kTestCameraName});
    EXPECT_EQ(modes.status, 0) << modes.err;
    // The tool prints one line per mode, as width x height x bits then the subtype, in the
    // device's order, with no parentheses around the subtype.
    EXPECT_EQ(modes.out, "640x480x16b YUY2\n320x240x16b YUY2\n1280x720x16b YUY2\n640x480x24b RGB24\n");

    // An unknown device gives exit status 1 and an error that names it.
    const auto unknown = velano::testing::runTool({"video", "modes", "No Such Camera"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("No Such Camera"), std::string::npos);
}

TEST_F(TestCameraFixture, ToolGrabsAFrameFromTheNamedDeviceOrTheSavedSetUp)
{
    const std::string named = (home.root() / "named.bmp").string();
    // A grab from a named device uses its first mode, 640x480, and writes a 24-bit BMP.
    const auto byName = velano::testing::runTool({"video", "grab", named, "--device", kTestCameraName});
    ASSERT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(byName.out, "640x480\n");
    const std::string bmp = readFileBytes(named);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(bmp[28], 24);
    // 640 * 3 = 1920 is already a multiple of four, so the rows need no padding: 54 + 921600
    // bytes.
    EXPECT_EQ(bmp.size(), 54u + 640u * 480u * 3u);

    // Without --device the tool needs the saved config.dat in the home folder, and it has not been
    // written yet.
    const auto missing = velano::testing::runTool({"video", "grab", named});
    EXPECT_EQ(missing.status, 1) << "no config.dat";

    TGraphConfig config;
    config.VCapSource = kTestCameraName;
    config.VCapMode.subType = MediaGuid::fromFourCC("YUY2");
    config.VCapMode.width = 320;
    config.VCapMode.height = 240;
    config.VCapMode.bitCount = 16;
    // The lambda is called at once and yields the serialized set-up, which is written as
    // config.dat so the next run of the tool finds it.
    std::ofstream(home.file("config.dat"), std::ios::binary) << [&] {
        std::ostringstream out;
        config.SaveToStream(out);
        return out.str();
    }();
    const std::string saved = (home.root() / "saved.bmp").string();
    const auto bySetUp = velano::testing::runTool({"video", "grab", saved});
    ASSERT_EQ(bySetUp.status, 0) << bySetUp.err;
    // The saved 320x240 mode is used instead of the first mode.
    EXPECT_EQ(bySetUp.out, "320x240\n");
}

TEST(VideoTool, ConfigPrintsTheItemsInFileOrder)
{
    // The fixtures are read from the source tree, not from the build folder.
    const std::string fixtures = std::string(VELANO_SOURCE_DIR) + "/tests/camera/fixtures/";
    const auto full = velano::testing::runTool({"video", "config", fixtures + "config_booth.dat"});
    EXPECT_EQ(full.status, 0) << full.err;
    // Each item is printed as name=value, in the order the file holds them.
    EXPECT_EQ(full.out.substr(0, 30), "WantCapture=0\nWantDVAudio=0\nWa");
    EXPECT_NE(full.out.find("\nCaptureFileName=nagranie zdjęcia.avi\n"), std::string::npos);
    EXPECT_NE(full.out.find("\nACapSource=Mic \"Studio\", left\n"), std::string::npos);
    EXPECT_TRUE(full.out.ends_with("\nVCompState=0102ABFF\n"));

    const auto shortFile = velano::testing::runTool({"video", "config", fixtures + "config_short.dat"});
    EXPECT_EQ(shortFile.status, 1);
    // For a file that promises more items than it has, the tool prints the items present and exits
    // with status 1.
    EXPECT_EQ(shortFile.out, "WantPreview=0\nDVResolution=3\nVCapSource=Cam A\n");
}

} // namespace
} // namespace velano
