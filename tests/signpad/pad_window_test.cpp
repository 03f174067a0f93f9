// The pad's window driven by synthetic touch and mouse events, offscreen.
#include "pad_app.h"

#include "pad_startup.h"
#include "pad_window.h"

#include "fakes/fake_shell.h"
#include "support/temp_home.h"

#include "atomic_file.h"
#include "inifile.h"
#include "paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QTouchEvent>

#include <filesystem>
#include <fstream>

using namespace velano;
using namespace velano::signpad;
using velano::testing::FakeShell;
using velano::testing::TempHome;

namespace {

// The pattern entry that the pad reads: a 50 x 33 drawing area, pen colour 65280, which the pad
// draws as red 0, green 250, blue 0, and a pen width fraction written with a decimal comma. For
// 1427 pixels that fraction gives Trunc(1427 x 0.004) = 5 pixels.
const std::string kPattern =
    "[FRAMES]\r\ncount=1\r\n[FRAMES12]\r\nPPW=50\r\nPPH=33\r\ncolorpen=65280\r\nsizepenP=0,004\r\n";

class PadWindowTest : public ::testing::Test {
protected:
    // Every test starts with this pattern written into its own temporary home, so the size and ink
    // that the pad reads are always the same.
    void SetUp() override
    {
        // The application must exist before any widget is created.
        velano::testing::ensurePadApplication();
        home.write("config.ini", kPattern);
    }

    // Starts the pad on a 1920 x 1080 screen with the fake shell. It returns null when the
    // parameters make the pad end at once. Showing the window makes its geometry, button
    // visibility and grab real.
    std::unique_ptr<PadWindow> start(std::vector<std::string> params = {"img12.jpg"})
    {
        auto window = startPad(shell, params, {1920, 1080});
        if (window)
            window->show();
        return window;
    }

    void mouse(PadWindow &w, QEvent::Type type, QPoint at)
    {
        // Press and move events always say the left button is held. A move after a release draws
        // nothing only because the pad keeps its own pen state, not because of the button mask.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // The position is local to the drawing area, and the event goes straight to that widget,
        // bypassing the window system.
        QMouseEvent event(type, QPointF(at), QPointF(w.area()->mapToGlobal(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w.area(), &event);
    }

    void touch(PadWindow &w, QEvent::Type type, QEventPoint::State state, QPoint at, int id = 1)
    {
        // One touch device is created for the whole process and reused by every test.
        static QPointingDevice *device = QTest::createTouchDevice();
        const QPointF global = w.area()->mapToGlobal(QPointF(at));
        // The point id tells fingers apart; it is the only thing the second-finger test changes.
        QList<QEventPoint> points{QEventPoint(id, state, QPointF(at), global)};
        QTouchEvent event(type, device, Qt::NoModifier, points);
        QCoreApplication::sendEvent(w.area(), &event);
    }

    std::string records() { return home.read("tmp/podpis.dat"); }

    // The error_code overload means a missing logs folder gives an empty string instead of
    // throwing.
    std::string logText()
    {
        std::string log;
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(home.file("logs"), ec))
            log += home.read("logs/" + entry.path().filename().string());
        return log;
    }

    TempHome home;
    // The fake counts shell preparations, hides and shows, and records whether the panels are
    // hidden, for the start-up tests to check.
    FakeShell shell;
};

} // namespace

TEST_F(PadWindowTest, OneTapGivesOnlyTheSizeAndOnePenDown)
{
    auto window = start();
    mouse(*window, QEvent::MouseButtonPress, {40, 30});
    mouse(*window, QEvent::MouseButtonRelease, {40, 30});
    ASSERT_TRUE(window->close());
    // A tap writes only the size record, taken from the drawing area (1427 x 942), and one move
    // record; the release adds nothing.
    EXPECT_EQ(records(), "T;1427;942\r\nM;40;30\r\n");
}

TEST_F(PadWindowTest, TouchStrokeRecordsMoveAndLinesInPureGreenInk)
{
    auto window = start();
    EXPECT_EQ(window->canvas()->penWidth(), 5); // Trunc(1427 x 0.004)
    touch(*window, QEvent::TouchBegin, QEventPoint::Pressed, {100, 100});
    touch(*window, QEvent::TouchUpdate, QEventPoint::Updated, {300, 100});
    touch(*window, QEvent::TouchUpdate, QEventPoint::Updated, {300, 250});
    touch(*window, QEvent::TouchEnd, QEventPoint::Released, {300, 250});
    // A move after the finger left draws nothing.
    mouse(*window, QEvent::MouseMove, {500, 500});
    ASSERT_TRUE(window->close());

    // TouchBegin gives the M record, each TouchUpdate gives one L record, and TouchEnd adds
    // nothing.
    EXPECT_EQ(records(), "T;1427;942\r\nM;100;100\r\nL;300;100\r\nL;300;250\r\n");
    QImage bmp(QString::fromStdString(home.file("tmp/podpis.bmp").string()), "BMP");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(1427, 942));
    // QImage loads the 24-bit file into a 32-bit format.
    EXPECT_EQ(bmp.depth(), 32); // loaded from 24-bit, shown as RGB32
    // (200, 100) lies on the first segment and (300, 180) on the second, so both segments were
    // drawn in the green ink.
    EXPECT_EQ(bmp.pixelColor(200, 100), QColor(0, 250, 0));
    EXPECT_EQ(bmp.pixelColor(300, 180), QColor(0, 250, 0));
    EXPECT_EQ(bmp.pixelColor(400, 400), QColor(255, 255, 255)); // "SignBacgroundColor" white by default
}

TEST_F(PadWindowTest, SecondFingerDoesNotDraw)
{
    auto window = start();
    touch(*window, QEvent::TouchBegin, QEventPoint::Pressed, {10, 10}, 1);
    // A second id arriving as Pressed inside an update is ignored, and so are its moves; only
    // finger 1 adds records.
    touch(*window, QEvent::TouchUpdate, QEventPoint::Pressed, {500, 500}, 2);
    touch(*window, QEvent::TouchUpdate, QEventPoint::Updated, {600, 500}, 2);
    touch(*window, QEvent::TouchUpdate, QEventPoint::Updated, {20, 10}, 1);
    touch(*window, QEvent::TouchEnd, QEventPoint::Released, {20, 10}, 1);
    window->close();
    EXPECT_EQ(records(), "T;1427;942\r\nM;10;10\r\nL;20;10\r\n");
}

TEST_F(PadWindowTest, ClearAndSignAgainKeepsOnlyTheNewStrokes)
{
    auto window = start();
    mouse(*window, QEvent::MouseButtonPress, {10, 10});
    mouse(*window, QEvent::MouseMove, {200, 200});
    mouse(*window, QEvent::MouseButtonRelease, {200, 200});
    // Clearing paints the image back to white and drops the earlier records, so the file starts
    // again with the size record.
    window->clearButton()->click();
    EXPECT_EQ(window->canvas()->image().pixelColor(100, 100), QColor(255, 255, 255));

    mouse(*window, QEvent::MouseButtonPress, {50, 60});
    mouse(*window, QEvent::MouseMove, {70, 80});
    mouse(*window, QEvent::MouseButtonRelease, {70, 80});
    window->close();
    EXPECT_EQ(records(), "T;1427;942\r\nM;50;60\r\nL;70;80\r\n");
}

TEST_F(PadWindowTest, StartUpHidesTheShellAndTheTimerKeepsItHidden)
{
    auto window = start();
    EXPECT_EQ(shell.prepared, 1);
    // The shell is prepared once at start, as a tool window.
    EXPECT_EQ(shell.lastKind, ShellWindowKind::ToolWindow);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->windowTitle(), "kvsignt");
    EXPECT_EQ(window->shellTimer().interval(), 100);
    const int before = shell.hides;
    QTest::qWait(350);
    // At a 100 ms interval, 350 ms should bring three hides; asking for two leaves room for timer
    // slack.
    EXPECT_GE(shell.hides - before, 2);

    window->close();
    // Closing the pad shows the panels again and stops the timer.
    EXPECT_FALSE(shell.panelsHidden);
    EXPECT_FALSE(window->shellTimer().isActive());
}

TEST_F(PadWindowTest, WithoutParameterEndsAtOnceAndWritesNothing)
{
    home.write("tmp/podpis.bmp", "old");
    // With no parameter the pad hides the shell once and shows it again, then returns null. The
    // old picture is left in place and no records file is written.
    EXPECT_EQ(start({}), nullptr);
    EXPECT_EQ(shell.hides, 1);
    EXPECT_EQ(shell.shows, 1);
    EXPECT_TRUE(std::filesystem::exists(home.file("tmp/podpis.bmp")));
    EXPECT_FALSE(std::filesystem::exists(home.file("tmp/podpis.dat")));
}

TEST_F(PadWindowTest, StartDeletesTheOldPictureAndCreatesTmp)
{
    home.write("tmp/podpis.bmp", "old");
    auto window = start();
    // Starting the pad removes any picture left by an earlier signature.
    EXPECT_FALSE(std::filesystem::exists(home.file("tmp/podpis.bmp")));
    std::filesystem::remove_all(home.file("tmp"));
    // A second start, made while the first window is still open, recreates the tmp folder that was
    // removed.
    auto again = start();
    EXPECT_TRUE(std::filesystem::is_directory(home.file("tmp")));
}

// No signing area from the page: the worked example's numbers hold (1427 x 942 for a
// 50 x 33 area on 1920 x 1080), and the window they put partly off the screen is moved
// onto it whole, which the log says.
TEST_F(PadWindowTest, WithoutAPageAreaTheStoredGeometryHoldsOnTheScreen)
{
    auto window = start();
    // Without --area the stored fractions give a 1427 x 942 drawing area. The window adds 120 x 4
    // to that (1547 x 946), and the wanted position +567+320 runs off the screen, so it is moved
    // to 1920 - 1547 = 373 and 1080 - 946 = 134.
    EXPECT_EQ(window->area()->size(), QSize(1427, 942));
    EXPECT_EQ(window->size(), QSize(1547, 946));
    EXPECT_EQ(window->pos(), QPoint(373, 134));
    EXPECT_NE(logText().find("kvsign: window 1547x946+567+320 is off the screen, placed at 1547x946+373+134"),
              std::string::npos)
        << logText();
    // The button column starts 10 pixels to the right of the drawing area, and each button is 100
    // wide.
    EXPECT_EQ(window->clearButton()->x(), 1427 + 10);
    EXPECT_EQ(window->clearButton()->width(), 100);
    EXPECT_EQ(window->closeButton()->x(), 1427 + 10);
    EXPECT_TRUE(window->clearButton()->isVisible());
    EXPECT_FALSE(window->closeButton()->isVisible()); // the booth passes one parameter

    // A second parameter, whatever its text, makes the close button visible.
    auto withPrefix = start({"img12.jpg", "FRAMES"});
    EXPECT_TRUE(withPrefix->closeButton()->isVisible());
}

// The signature page's own area decides, whatever the stored fractions say; the area
// is no parameter, so the close button keeps the booth's rule.
TEST_F(PadWindowTest, PageAreaPlacesThePadInsideIt)
{
    // The stored fractions written here would put the pad elsewhere; the test shows they are
    // ignored once an area is given.
    home.write("config.ini", kPattern + "[options]\r\nSignTopP=0,1\r\nSignLeftP=0,1\r\nSignWidthP=0,5\r\n");
    auto window = start({"img12.jpg", "--area=300,200,1000,500"});
    // 880 wide would need 580 rows: limited by the height, 496 x 50 / 33 = 751 wide.
    EXPECT_EQ(window->area()->size(), QSize(751, 496));
    // The 1000 x 500 area is limited by its height: 500 - 4 = 496 rows, and Trunc(496 x 50 / 33) =
    // 751 columns. The window is then 751 + 120 = 871 wide, centred at 300 + 64 = 364, and it is
    // not clamped because it lies wholly on the screen.
    EXPECT_EQ(window->geometry(), QRect(300 + (1000 - 871) / 2, 200, 871, 500));
    EXPECT_FALSE(window->closeButton()->isVisible());
    EXPECT_EQ(logText().find("off the screen"), std::string::npos) << logText();
}

// White paper by default, and a frame colour stored white: the frame and the buttons are
// drawn in a colour that shows on it.
TEST_F(PadWindowTest, FrameAndButtonsShowOnTheBackground)
{
    auto window = start({"img12.jpg", "FRAMES"});
    const QImage shown = window->grab().toImage();
    const QColor paper = shown.pixelColor(window->area()->geometry().center());
    EXPECT_EQ(paper, QColor(255, 255, 255));
    // The pixel at the window's corner belongs to the frame, and x = 2 + 1427 + 5 falls on the
    // separator between the drawing area and the buttons.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0, 0, 0));                               // frame
    EXPECT_EQ(shown.pixelColor(2 + 1427 + 5, window->height() / 2), QColor(0, 0, 0)); // separator
    for (QPushButton *button : {window->clearButton(), window->closeButton()}) {
        const QImage plate = button->grab().toImage();
        // On white paper the top edge of each button plate is drawn dark.
        EXPECT_LT(plate.pixelColor(plate.width() / 2, 0).lightness(), 80) << button->text().toStdString();
    }
    // The log names the stored colour, the background and the colour that was drawn instead.
    EXPECT_NE(logText().find("kvsign: frame colour 16777215 does not show on background 16777215, drawn in 0"),
              std::string::npos)
        << logText();

    // Black paper keeps the stored white frame, and the buttons turn light.
    home.write("config.ini", kPattern + "[options]\r\nSignBacgroundColor=0\r\n");
    auto dark = start({"img12.jpg", "FRAMES"});
    const QImage onBlack = dark->grab().toImage();
    EXPECT_EQ(onBlack.pixelColor(0, 0), QColor(255, 255, 255));
    const QImage plate = dark->clearButton()->grab().toImage();
    // On black paper the button plate's top edge turns light.
    EXPECT_GT(plate.pixelColor(plate.width() / 2, 0).lightness(), 180);
}

TEST_F(PadWindowTest, MissingButtonPictureFallsBackToTheDefault)
{
    // A red 200 x 120 picture is saved where the default clear-button picture is looked for.
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::red);
    std::filesystem::create_directories(home.file("lang_pol/patterns/corvel-green"));
    ASSERT_TRUE(picture.save(
        QString::fromStdString(home.file("lang_pol/patterns/corvel-green/przycisk-wyczysc.png").string())));
    {
        IniFile ini(resolvePath("config.ini"));
        // The stored key points to a file that does not exist, so the pad must fall back to the
        // default picture.
        ini.write("options", "buttonclear", "gone\\missing.png");
    }
    auto window = start({"img12.jpg", "FRAMES"});
    // The fallback is also written back into config.ini.
    EXPECT_EQ(IniFile(resolvePath("config.ini")).read("options", "buttonclear"), kDefaultClearButton);
    EXPECT_FALSE(window->clearButton()->icon().isNull());
    // A finger-sized button, the picture fitted inside it at its proportion.
    EXPECT_EQ(window->clearButton()->size(), QSize(100, 88));
    // Fitting 200 x 120 into 92 columns gives 120 x 92 / 200 = 55.2 rows, truncated to 55.
    EXPECT_EQ(window->clearButton()->iconSize(), QSize(92, 55));

    // No close picture at all: the button keeps the parameter rule, without a picture.
    EXPECT_TRUE(window->closeButton()->icon().isNull());
    // The close button is shown because of the second parameter, even though it has no picture.
    EXPECT_TRUE(window->closeButton()->isVisible());
}

TEST_F(PadWindowTest, CloseRunsOnceAndLaterInputIsNotSaved)
{
    auto window = start();
    mouse(*window, QEvent::MouseButtonPress, {5, 5});
    // The first finish saves the signature. The second one returns true but writes nothing, so the
    // move made in between never reaches the file.
    EXPECT_TRUE(window->finish());
    const std::string first = records();
    mouse(*window, QEvent::MouseMove, {50, 50});
    EXPECT_TRUE(window->finish());
    window->close();
    EXPECT_EQ(records(), first);
}

TEST_F(PadWindowTest, UnwritableSignatureIsLoggedAndReported)
{
    auto window = start();
    // A folder at the records path makes the save fail: finish returns false, the reason is kept
    // in saveError, and an exprocedure entry is logged.
    std::filesystem::create_directories(home.file("tmp/podpis.dat")); // a folder in the way
    EXPECT_FALSE(window->finish());
    EXPECT_FALSE(window->saveError().isEmpty());
    std::string log;
    for (const auto &entry : std::filesystem::directory_iterator(home.file("logs")))
        log += readFileBytes(entry.path());
    EXPECT_NE(log.find("exprocedure:"), std::string::npos);
}

namespace {
struct ThrowingObject : QObject {
    // Any event sent to this object throws.
    bool event(QEvent *) override { throw std::runtime_error("broken handler"); }
};
} // namespace

TEST_F(PadWindowTest, ErrorHandlerLogsEscapingErrorsAndCarriesOn)
{
    ThrowingObject object;
    QEvent event(QEvent::User);
    // The exception reaches the pad application's error handler, which logs its message and type;
    // the test goes on running after sendEvent returns.
    QCoreApplication::sendEvent(&object, &event);
    std::string log;
    for (const auto &entry : std::filesystem::directory_iterator(home.file("logs")))
        log += readFileBytes(entry.path());
    EXPECT_NE(log.find("exprocedure:broken handler, std::runtime_error"), std::string::npos);
}

TEST_F(PadWindowTest, UnusableTmpFolderStillLetsTheGuestSign)
{
    // A plain file where the tmp folder belongs does not stop the window from opening and taking
    // input; only the save at finish fails, and that failure is logged.
    home.write("tmp", "a file where the folder belongs");
    auto window = start();
    ASSERT_NE(window, nullptr);
    mouse(*window, QEvent::MouseButtonPress, {5, 5});
    EXPECT_FALSE(window->finish());
    std::string log;
    for (const auto &entry : std::filesystem::directory_iterator(home.file("logs")))
        log += readFileBytes(entry.path());
    EXPECT_NE(log.find("exprocedure:"), std::string::npos);
}
