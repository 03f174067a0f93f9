// The camera test pages "Kamera" (the test video device) and "Canon" (the simulated
// camera) as the operator uses them, with pictures of both under the build folder
// (screenshots/admin).
#include "adminapp/admin_window_rig.h"

#include "camera_pages.h"
#include "canon_page.h"
#include "codecs.h"
#include "eds/eds_simulator.h"
#include "eds/sim_jpeg.h"
#include "picture_view.h"
#include "settings.h"
#include "support/ptpip_camera.h"
#include "support/run.h"
#include "video_capture.h"
#include "video_config.h"
#include "webcam_page.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

// The environment is set once for the whole suite, and the simulated camera's script is set again
// before each test.
class CameraPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // VELANO_CAMERA=simulator sends the camera page to the simulator. The libgphoto2 test
        // swaps it for VELANO_CAMERA_PORT and puts it back afterwards.
        setenv("VELANO_VIDEO_TEST", "1", 1);
        setenv("VELANO_CAMERA", "simulator", 1);
    }

    void SetUp() override
    {
        // Photos are 1200 x 800 with a 50 ms delay. Tests that change the script start from
        // script(), so they keep these values.
        eds::simulator::Script script;
        script.width = 1200;
        script.height = 800;
        script.delayMs = 50;
        eds::simulator::configure(script);
    }

    admin::AdminWindow &open(const std::string &config = "")
    {
        // Extra options go after the section header, e.g. open("canon=1\r\n").
        rig.home.write("config.ini", "[options]\r\n" + config);
        rig.start("VelanoAdmin", "7259");
        EXPECT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
        return *rig.window;
    }
    template <typename T> T *control(const char *name) { return rig.window->findChild<T *>(name); }
    admin::PictureView *view(const char *name) { return control<admin::PictureView>(name); }
    admin::WebcamPage &webcam() { return *rig.window->cameraPages()->webcam(); }
    admin::CanonPage &canon() { return *rig.window->cameraPages()->canon(); }
    // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the signal
    // is emitted here to run the page's handler. The ASSERT ends only this helper, not the test.
    void choose(const char *combo, const QString &text)
    {
        QComboBox *box = control<QComboBox>(combo);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void screenshot(const std::string &name)
    {
        const fs::path folder = fs::path(VELANO_BINARY_DIR) / "screenshots" / "admin";
        fs::create_directories(folder);
        EXPECT_TRUE(rig.window->grab().save(QString::fromStdString((folder / (name + ".png")).string())));
    }
    std::string logText()
    {
        std::string all;
        // The logs folder may not exist yet; without this check directory_iterator would throw.
        if (fs::exists(rig.home.file("logs")))
            for (const auto &entry : fs::directory_iterator(rig.home.file("logs")))
                all += rig.home.read("logs/" + entry.path().filename().string());
        return all;
    }
    // A result view shows a picture (not the blank 1 x 1 fill).
    bool showsPicture(const char *name)
    {
        // A view with nothing to show holds a 1 x 1 image, so a picture needs both sides over 1.
        const QImage &image = view(name)->image();
        return image.width() > 1 && image.height() > 1;
    }

    testing::AdminWindowRig rig;
};

// Runs the event loop and counts how often a 50 ms timer came through meanwhile.
class Heartbeat {
public:
    // A timer that fires every 50 ms only while the event loop runs. The tests compare beats with
    // elapsed / 50 / 2, e.g. 20 s allows 400 beats and needs more than 200.
    Heartbeat()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++beats; });
        m_timer.start(50);
    }
    int beats = 0;

private:
    QTimer m_timer;
};

TEST_F(CameraPagesTest, WebCameraFromChoiceToSavedSetup)
{
    open();
    rig.window->showPage("TabSheet22");
    QComboBox *sources = control<QComboBox>("cbVSources");
    // The device list fills in the background, so the test waits for the test camera to appear in
    // it.
    ASSERT_TRUE(rig.waitUntil([&] { return sources->findText(kTestCameraName) >= 0; }));
    // No saved set-up yet: the lists are filled, no device runs.
    EXPECT_TRUE(control<QLabel>("errkamera")->isVisible());

    choose("cbVSources", kTestCameraName);
    QComboBox *modes = control<QComboBox>("cbVModes");
    // The wait is for both the mode list and the first preview frame in "cap".
    ASSERT_TRUE(rig.waitUntil([&] { return modes->count() > 0 && view("cap")->image().width() > 1; }));
    EXPECT_EQ(modes->currentIndex(), 0); // a new device starts in its first mode
    EXPECT_EQ(modes->itemText(0), "640x480x16b (YUY2)");
    EXPECT_GE(modes->findText("640x480x24b (RGB24)"), 0);
    EXPECT_FALSE(control<QLabel>("errkamera")->isVisible());
    EXPECT_FALSE(control<QPushButton>("Button3")->isVisible()); // the test device offers no dialog

    // Button10 takes the test shot. It is written to patterns/test.bmp at the size of the first
    // mode, 640 x 480.
    control<QPushButton>("Button10")->click();
    ASSERT_TRUE(
        rig.waitUntil([&] { return showsPicture("ImageEn1") && control<QPushButton>("Button10")->isEnabled(); }));
    const imaging::Image frame = imaging::loadPicture(rig.home.file("patterns/test.bmp").string());
    EXPECT_EQ(frame.width(), 640);
    EXPECT_EQ(frame.height(), 480);
    screenshot("camera-kamera");

    // Button1 writes the set-up to config.dat in the background; saving() is true until it
    // finishes.
    control<QPushButton>("Button1")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !webcam().saving(); }));
    std::ifstream in(rig.home.file("config.dat"), std::ios::binary);
    TGraphConfig saved;
    ASSERT_TRUE(saved.LoadFromStream(in));
    EXPECT_EQ(saved.VCapSource, kTestCameraName);
    EXPECT_EQ(saved.VCapMode.width, 640);
    EXPECT_TRUE(saved.WantCapture);
    EXPECT_FALSE(fs::exists(rig.home.file("capture.avi"))); // the page's preview records nothing
    EXPECT_FALSE(rig.answers.sawBox("message3"));

    // The command-line tool reads the same file and prints the source it found.
    const testing::RunResult tool = testing::runTool({"video", "config", rig.home.file("config.dat").string()});
    EXPECT_EQ(tool.status, 0) << tool.err;
    EXPECT_NE(tool.out.find("VCapSource=Velano Test Camera"), std::string::npos) << tool.out;

    // The booth's capture control takes the set-up.
    TVideoCapture booth(TVideoCapture::Build::Booth);
    // A booth-build capture control accepts the saved set-up, and TearDownGraph then releases its
    // device.
    booth.ApplyGraphConfig(saved);
    EXPECT_EQ(booth.VideoDevice(), kTestCameraName);
    booth.TearDownGraph();
}

// A test shot that brings no picture (no device chosen yet) says so and leaves
// "Wykonaj zdjęcie" usable: the next shot, with the device running, works.
TEST_F(CameraPagesTest, AFailedTestShotCanBeTakenAgain)
{
    open();
    rig.window->showPage("TabSheet22");
    QComboBox *sources = control<QComboBox>("cbVSources");
    ASSERT_TRUE(rig.waitUntil([&] { return sources->findText(kTestCameraName) >= 0; }));
    auto *shoot = control<QPushButton>("Button10");
    ASSERT_TRUE(shoot->isEnabled());
    shoot->click();
    // The button is disabled for as long as the shot runs.
    EXPECT_FALSE(shoot->isEnabled());
    ASSERT_TRUE(rig.waitUntil([&] { return shoot->isEnabled(); }, 10000)); // two waits of three seconds
    // With no device running, the failed shot writes no test.bmp.
    EXPECT_FALSE(fs::exists(rig.home.file("patterns/test.bmp")));

    choose("cbVSources", kTestCameraName);
    ASSERT_TRUE(rig.waitUntil([&] { return view("cap")->image().width() > 1; }));
    shoot->click();
    ASSERT_TRUE(rig.waitUntil([&] { return showsPicture("ImageEn1") && shoot->isEnabled(); }));
    EXPECT_TRUE(fs::exists(rig.home.file("patterns/test.bmp")));
}

TEST_F(CameraPagesTest, AStoredSetupComesBackWithItsValuesInRange)
{
    // Values out of range, as an older or damaged file may hold them.
    const std::string text = "DVResolution=7,PixelFormat=9,PreallocFileSize=5,\"VCapSource=Velano Test Camera\"";
    // config.dat is a 4-byte length in host byte order followed by the text; this text is 79
    // bytes. The item that contains spaces is quoted.
    std::string raw(4, '\0');
    const uint32_t size = static_cast<uint32_t>(text.size());
    std::memcpy(raw.data(), &size, 4);
    rig.home.write("config.dat", raw + text);

    open();
    rig.window->showPage("TabSheet22");
    ASSERT_TRUE(rig.waitUntil([&] { return webcam().cameraStarted(); }));
    EXPECT_FALSE(control<QLabel>("errkamera")->isVisible());
    control<QPushButton>("Button1")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !webcam().saving(); }));
    std::ifstream in(rig.home.file("config.dat"), std::ios::binary);
    const GraphConfigItems items = readGraphConfigItems(in);
    ASSERT_TRUE(items.complete);
    auto has = [&](const std::string &item) {
        return std::find(items.items.begin(), items.items.end(), item) != items.items.end();
    };
    // After saving, DVResolution=7 comes back as 1, PixelFormat=9 as 6, and PreallocFileSize=5 is
    // kept as it was.
    EXPECT_TRUE(has("DVResolution=1"));
    EXPECT_TRUE(has("PixelFormat=6"));
    EXPECT_TRUE(has("PreallocFileSize=5"));
}

TEST_F(CameraPagesTest, SavingWithoutARunningDeviceShowsMessage3AndStillSavesTheSettings)
{
    admin::AdminWindow &w = open();
    rig.window->showPage("TabSheet22");
    ASSERT_TRUE(rig.waitUntil([&] { return control<QComboBox>("cbVSources")->count() > 0; }));
    // The model is marked as changed, so the test can tell that Button1 also saves the settings.
    w.form().model().setSettingsChanged(true);
    control<QPushButton>("Button1")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !webcam().saving(); }));
    EXPECT_TRUE(rig.answers.sawBox("message3"));
    // With no running device, no config.dat is written at all.
    EXPECT_FALSE(fs::exists(rig.home.file("config.dat")));
    EXPECT_FALSE(w.form().model().settingsChanged());
    EXPECT_TRUE(control<QLabel>("errkamera")->isVisible());
}

TEST_F(CameraPagesTest, ChromaFieldsAreCheckedRenderedAndWrittenOnlyOnRequest)
{
    // A test frame: a green left half keyed away onto white, a red right half kept.
    imaging::Image picture = imaging::Image::rgb(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t *p = picture.pixel(x, y);
            p[0] = x < 20 ? 0 : 200, p[1] = x < 20 ? 255 : 0, p[2] = 0;
        }
    fs::create_directories(rig.home.file("patterns"));
    imaging::writeBmp(picture, rig.home.file("patterns/test.bmp").string());
    // The lower bound 700 is set above the upper bound 650, so the check has something to correct.
    admin::AdminWindow &w = open("CHROMEKEY_SOFT=50\r\nCHROMEKEY_LOW=700\r\nCHROMEKEY_UPP=650\r\n");
    rig.window->showPage("TabSheet22");

    // Leaving a field starts the check and the re-render half a second later.
    QLineEdit *upper = control<QLineEdit>("RxSpinEdit6");
    // Emitting editingFinished acts as if the operator left the field.
    emit upper->editingFinished();
    ASSERT_TRUE(rig.waitUntil([&] { return showsPicture("ImageEn1"); }, 3000));
    // The upper bound is raised to 701, one above the lower bound 700, both in the model and in
    // the field.
    EXPECT_EQ(w.form().model().at("RxSpinEdit6").text, "701");
    EXPECT_EQ(upper->text(), "701");
    const QImage keyed = view("ImageEn1")->image().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(keyed.pixelColor(5, 10), QColor(Qt::white));
    EXPECT_EQ(keyed.pixelColor(35, 10), QColor(200, 0, 0));

    // The defaults show and re-render; the file keeps its values until "Zapisz parametry".
    view("ImageEn1")->setImage(QImage());
    // Button11 puts the defaults 120, 530 and 600 into the model at once, but renders only after
    // the delay.
    control<QPushButton>("Button11")->click();
    EXPECT_EQ(w.form().model().at("RxSpinEdit4").text, "120");
    EXPECT_EQ(w.form().model().at("RxSpinEdit5").text, "530");
    EXPECT_EQ(w.form().model().at("RxSpinEdit6").text, "600");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(rig.waitUntil([&] { return showsPicture("ImageEn1"); }, 3000));
    // At least 450 ms passed, which matches the half-second delay before the render.
    EXPECT_GE(clock.elapsed(), 450);
    // config.ini still holds the old value until Button9 writes the fields.
    EXPECT_EQ(getfieldbyini("CHROMEKEY_SOFT", ""), "50");
    control<QPushButton>("Button9")->click();
    EXPECT_EQ(getfieldbyini("CHROMEKEY_SOFT", ""), "120");
    EXPECT_EQ(getfieldbyini("CHROMEKEY_LOW", ""), "530");
    EXPECT_EQ(getfieldbyini("CHROMEKEY_UPP", ""), "600");
}

TEST_F(CameraPagesTest, CanonLiveViewIsoAndTestPhoto)
{
    open("canon=1\r\n");
    rig.window->showPage("TabSheet23");
    ASSERT_TRUE(rig.waitUntil([&] { return canon().connected(); }));
    EXPECT_FALSE(control<QLabel>("errkamera2")->isVisible());
    EXPECT_EQ(control<QLabel>("lCameraName")->text(), "Canon EOS Simulator");
    QComboBox *iso = control<QComboBox>("ComboBox11");
    ASSERT_TRUE(rig.waitUntil([&] { return iso->count() > 0; }));
    QStringList isoNames;
    for (int i = 0; i < iso->count(); ++i)
        isoNames << iso->itemText(i);
    // The simulator offers seven ISO values and starts at 100.
    EXPECT_EQ(isoNames, (QStringList{"100", "200", "400", "800", "1600", "3200", "6400"}));
    EXPECT_EQ(iso->currentText(), "100");
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 100);

    // The camera takes the chosen ISO at once; the page reads it back from the camera.
    choose("ComboBox11", "400");
    // Setting the combo back to the first index sends nothing to the camera, so the page must read
    // 400 back from the camera to show it again.
    iso->setCurrentIndex(0);
    ASSERT_TRUE(rig.waitUntil([&] { return iso->currentText() == "400"; }));

    ASSERT_TRUE(control<QPushButton>("Button12")->isEnabled());
    // Button12 starts live view, whose frames arrive at 960 x 640.
    control<QPushButton>("Button12")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return view("cap_img")->image().width() > 1; }));
    EXPECT_EQ(view("cap_img")->image().size(), QSize(960, 640));
    QWidget *panel1 = control<QWidget>("Panel1");
    EXPECT_GT(panel1->width(), 100);
    // The result view sits right beside Panel1, at the same size.
    EXPECT_EQ(view("ImageEn3")->x(), panel1->width()); // the result view right beside it
    EXPECT_EQ(view("ImageEn3")->size(), panel1->size());

    // Button13 takes the test photo. It may take up to 15 s; the JPEG and the converted BMP appear
    // one after the other.
    control<QPushButton>("Button13")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !canon().photoUnderWay() && showsPicture("ImageEn3"); }, 15000));
    EXPECT_EQ(view("ImageEn3")->image().size(), QSize(1200, 800));
    EXPECT_TRUE(fs::exists(rig.home.file("patterns/test.jpg")));
    EXPECT_TRUE(rig.waitUntil([&] { return fs::exists(rig.home.file("patterns/test.bmp")); }));
    EXPECT_TRUE(canon().liveViewRunning()); // live view goes on after the photo
    EXPECT_NE(logText().find("TakePicture"), std::string::npos);
    screenshot("camera-canon");

    // Button14 saves the converted result as test_conv.bmp at the full 1200 width.
    control<QPushButton>("Button14")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !canon().savingResult(); }));
    const imaging::Image converted = imaging::loadPicture(rig.home.file("test_conv.bmp").string());
    EXPECT_EQ(converted.width(), 1200);
}

// The same page on a Canon EOS body through libgphoto2 (the PTP/IP camera peer): the
// camera's name, its ISO list and a change, live view, the test photo.
TEST_F(CameraPagesTest, CanonPageOnACameraThroughLibgphoto2)
{
    const fs::path folder = rig.home.root() / "peer";
    fs::create_directories(folder);
    // The peer serves the full picture for a capture and the smaller picture for live view.
    std::ofstream(folder / "picture.jpg", std::ios::binary) << eds::detail::makePhotoLikeJpeg(1200, 800, 3);
    std::ofstream(folder / "preview.jpg", std::ios::binary) << eds::detail::makePhotoLikeJpeg(320, 240, 4);
    testing::PtpipCamera camera((folder / "picture.jpg").string(), {true, (folder / "preview.jpg").string()});
    // Without VELANO_CAMERA, the page reaches the camera through the port set below.
    unsetenv("VELANO_CAMERA");
    setenv("VELANO_CAMERA_PORT", camera.address().c_str(), 1);
    // The destructor runs even when an ASSERT returns early, so later tests get the simulator
    // back.
    struct Restore {
        ~Restore()
        {
            unsetenv("VELANO_CAMERA_PORT");
            setenv("VELANO_CAMERA", "simulator", 1);
        }
    } restore;

    open("canon=1\r\n");
    rig.window->showPage("TabSheet23");
    ASSERT_TRUE(rig.waitUntil([&] { return canon().connected(); }, 15000)) << logText();
    EXPECT_EQ(control<QLabel>("lCameraName")->text(), "PTP/IP Camera");
    QComboBox *iso = control<QComboBox>("ComboBox11");
    ASSERT_TRUE(rig.waitUntil([&] { return iso->count() > 0; }));
    // The peer also offers seven ISO values.
    EXPECT_EQ(iso->count(), 7);
    choose("ComboBox11", "800");
    iso->setCurrentIndex(0);
    ASSERT_TRUE(rig.waitUntil([&] { return iso->currentText() == "800"; }));

    control<QPushButton>("Button12")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return view("cap_img")->image().width() > 1; }, 10000));
    EXPECT_EQ(view("cap_img")->image().size(), QSize(320, 240));
    // reported("frame") counts the live-view frames the peer has served.
    EXPECT_GE(camera.reported("frame"), 1);

    Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    control<QPushButton>("Button13")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !canon().photoUnderWay() && showsPicture("ImageEn3"); }, 20000))
        << logText();
    EXPECT_EQ(view("ImageEn3")->image().size(), QSize(1200, 800));
    EXPECT_TRUE(fs::exists(rig.home.file("patterns/test.jpg")));
    EXPECT_EQ(camera.captures(), 1);
    // More than half the possible beats means the photo did not block the window's thread.
    EXPECT_GT(heartbeat.beats, static_cast<int>(clock.elapsed() / 50) / 2); // the window kept running
}

TEST_F(CameraPagesTest, CanonWithoutAPictureReportsWithinTheWaitAndStaysUsable)
{
    eds::simulator::Script script = eds::simulator::script();
    // NoShot makes the simulator take no picture, so both commands run until they time out.
    script.fault = eds::simulator::Fault::NoShot;
    eds::simulator::configure(script);
    open("canon=1\r\n");
    rig.window->showPage("TabSheet23");
    ASSERT_TRUE(rig.waitUntil([&] { return canon().connected(); }));
    Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    control<QPushButton>("Button13")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !canon().photoUnderWay(); }, 25000));
    EXPECT_GE(clock.elapsed(), 19000);                                      // both commands had their ten seconds
    EXPECT_GT(heartbeat.beats, static_cast<int>(clock.elapsed() / 50) / 2); // the window kept running
    EXPECT_FALSE(showsPicture("ImageEn3"));
    EXPECT_TRUE(control<QPushButton>("Button13")->isEnabled());
    const std::string log = logText();
    EXPECT_NE(log.find("PressShutter"), std::string::npos);
    // The log names the command that was tried and reports "Brak pliku".
    EXPECT_NE(log.find("Brak pliku"), std::string::npos);
}

TEST_F(CameraPagesTest, UnpluggingDuringLiveViewShowsTheErrorWithoutFreezing)
{
    open("canon=1\r\n");
    rig.window->showPage("TabSheet23");
    ASSERT_TRUE(rig.waitUntil([&] { return canon().connected(); }));
    control<QPushButton>("Button12")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return view("cap_img")->image().width() > 1; }));
    Heartbeat heartbeat;
    // The camera is unplugged while live view is running.
    eds::simulator::unplug();
    ASSERT_TRUE(rig.waitUntil([&] { return control<QLabel>("errkamera2")->isVisible(); }, 5000));
    EXPECT_FALSE(canon().liveViewRunning());
    EXPECT_FALSE(control<QPushButton>("Button12")->isEnabled());
    // Three beats within a second show the event loop still running after the error.
    EXPECT_TRUE(rig.waitUntil([&] { return heartbeat.beats >= 3; }, 1000));

    // Closing the window releases both pages' cameras.
    rig.window->showPage("TabSheet22");
    rig.window->close();
    EXPECT_TRUE(canon().released());
    EXPECT_TRUE(webcam().released());
}

TEST_F(CameraPagesTest, SavingTheExposureWithoutATvWritesNoTvButSavesTheSettings)
{
    eds::simulator::Script script = eds::simulator::script();
    // No camera at all: the page shows its error, leaves ComboBox12 empty and keeps live view
    // disabled.
    script.cameras = 0;
    eds::simulator::configure(script);
    admin::AdminWindow &w = open();
    rig.window->showPage("TabSheet23");
    ASSERT_TRUE(rig.waitUntil([&] { return control<QLabel>("errkamera2")->isVisible(); }));
    EXPECT_FALSE(control<QPushButton>("Button12")->isEnabled());
    EXPECT_EQ(control<QComboBox>("ComboBox12")->count(), 0);
    // With CheckBox17 ticked and no camera, Button29 must still save the settings but write no
    // CanonTvBulb key, and CanonTv stays empty.
    w.form().model().at("CheckBox17").checked = true;
    w.form().model().setSettingsChanged(true);
    control<QPushButton>("Button29")->click();
    EXPECT_FALSE(w.form().model().settingsChanged()); // the settings were saved
    const std::string ini = rig.home.read("config.ini");
    EXPECT_EQ(ini.find("CanonTvBulb"), std::string::npos);
    EXPECT_NE(ini.find("CanonTv=\r\n"), std::string::npos); // as the load left it
}

} // namespace
} // namespace velano
