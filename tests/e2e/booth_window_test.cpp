// The booth window on a temporary installation, with the embedded browser for real and
// the devices faked: faults cover the pages, the exit gate, notifications.
#include "booth_window.h"
#include "fault_panel.h"

#include "browser.h"

#include "fake_jobs.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_shell.h"
#include "page_table.h"
#include "passclose_dialog.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>

namespace velano {
namespace {
namespace fs = std::filesystem;

class BoothWindowTest : public ::testing::Test {
protected:
    BoothWindowTest()
    {
        // Plain pages: they load and report nothing by themselves.
        for (int i = 1; i <= booth::kPageCount; ++i)
            home.write("patterns/" + booth::pageName(i) + ".html", "<html><body></body></html>");
        home.write("patterns/js/config.js", "var config = {};\r\nconfig.skin = \"old\";\r\n");
        home.write("config.ini", "[options]\r\nStayOnTop=0\r\nlicznik=100\r\n");
    }

    booth::BoothWindow &start()
    {
        booth::BoothPlatform platform;
        auto shell = std::make_unique<testing::FakeShell>();
        this->shell = shell.get();
        platform.shell = std::move(shell);
        platform.audio = std::make_unique<testing::FakeAudio>();
        platform.power = std::make_unique<testing::FakePower>();
        platform.processes = std::make_unique<testing::FakeProcesses>();
        platform.serial = std::make_unique<testing::FakeSerialRing>();
        window = std::make_unique<booth::BoothWindow>(std::move(platform), [this](booth::BoothWindow &) {
            auto fake = std::make_unique<testing::FakeJobs>();
            jobs = fake.get();
            return fake;
        });
        window->resize(1024, 768);
        window->show();
        window->startUp();
        return *window;
    }

    template <typename Condition> bool waitUntil(Condition condition, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    std::string pageUrl(const std::string &page) const { return home.file("patterns/" + page + ".html").string(); }

    testing::TempHome home;
    testing::FakeJobs *jobs = nullptr;
    testing::FakeShell *shell = nullptr;
    std::unique_ptr<booth::BoothWindow> window;
};

TEST_F(BoothWindowTest, NoActivePatternCoversThePagesAndOnlyTheCornerOpensTheGate)
{
    booth::BoothWindow &w = start();
    ASSERT_TRUE(waitUntil([&] { return w.statusPanel().isVisible() && !w.statusPanel().text().isEmpty(); }));
    EXPECT_EQ(w.flow().state().StatusCode, 7);
    EXPECT_EQ(w.statusPanel().text().toStdString(), "Zła konfiguracja");
    EXPECT_EQ(home.read("patterns/js/config.js"), "var config = {};\r\nconfig.Skin = \"demo\";\r\n");

    // A page's notification is ignored while the fault is shown.
    const int page = w.flow().state().PageIndex;
    w.browser().navigate(pageUrl("StartAnimation") + "#StartAnimation-GoToNextPage");
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(w.flow().state().PageIndex, page);

    auto press = [&](int x, int y) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, y), QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&w.statusPanel(), &event);
    };
    press(500, 400);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(w.findChild<widgets::PassCloseDialog *>(), nullptr);
    // A picture of the fault panel for the build's artifacts.
    const std::filesystem::path shots = std::filesystem::path(VELANO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(w.grab().save(QString::fromStdString((shots / "booth-status-panel.png").string())));

    press(10, 10);
    ASSERT_TRUE(waitUntil([&] {
        auto *gate = w.findChild<widgets::PassCloseDialog *>();
        return gate && gate->isVisible();
    }));
}

TEST_F(BoothWindowTest, SendFaultStaysOnThePanelForFiveSecondsThenSelectActionReturns)
{
    // One active pattern, so the booth starts without a fault.
    home.write("FRAMES/frame.png", "");
    home.write("config.ini", "[options]\r\nStayOnTop=0\r\nlicznik=100\r\n[FRAMES]\r\ncount=1\r\n"
                             "[FRAMES1]\r\nname=frame.png\r\nACTIVE=1\r\nX1=0\r\nY1=0\r\nW1=10\r\nH1=10\r\n");
    booth::BoothWindow &w = start();
    ASSERT_TRUE(waitUntil([&] { return !w.flow().state().CurrentUrl.empty(); }));
    ASSERT_EQ(w.flow().state().StatusCode, 0) << w.statusPanel().text().toStdString();

    // Timed from the fault itself: the panel's clock starts there, while this test only
    // sees the panel at its next look, which may come a moment later.
    QElapsedTimer shown;
    shown.start();
    w.flow().setStatusCode(22);
    ASSERT_TRUE(waitUntil([&] { return w.statusPanel().isVisible() && !w.statusPanel().text().isEmpty(); }, 3000));
    EXPECT_EQ(w.statusPanel().text().toStdString(), "Błąd wysyłania - email");
    EXPECT_EQ(w.statusPanel().hint().toStdString(), "Za chwilę wrócisz do wyboru - spróbuj ponownie");
    const std::filesystem::path shots = std::filesystem::path(VELANO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(w.grab().save(QString::fromStdString((shots / "booth-send-fault.png").string())));
    ASSERT_TRUE(waitUntil([&] { return !w.statusPanel().isVisible(); }, 8000));
    EXPECT_GE(shown.elapsed(), 4900);
    EXPECT_EQ(w.flow().state().StatusCode, 0);
    EXPECT_NE(w.flow().state().CurrentUrl.find("SelectAction.html"), std::string::npos) << w.flow().state().CurrentUrl;
}

TEST_F(BoothWindowTest, StartUpWritesTheStatusTextsAndKeepsTheKioskOnTheStatusCheck)
{
    booth::BoothWindow &w = start();
    ASSERT_TRUE(waitUntil([&] { return shell->hides > 0; }));
    EXPECT_NE(home.read("lang_pol/defaults.txt").find("kvmessage001=Awaria - Aparatu"), std::string::npos);
    EXPECT_NE(home.read("config.ini").find("TimeOut=180"), std::string::npos);
    EXPECT_NE(home.read("config.ini").find("[Printer]"), std::string::npos);
    (void)w;
}

// The log cannot throw: a line it cannot write in a slot ("logs" is a file here) costs
// nothing but the line, and the trace memo tells why.
TEST_F(BoothWindowTest, ALogLineThatCannotBeWrittenInASlotIsTraced)
{
    booth::BoothWindow &w = start();
    fs::remove_all(home.file("logs"));
    home.write("logs", "not a folder");
    // No pad program in this installation: its start fails, reported by a signal.
    w.startSignaturePad({"img1.jpg", std::nullopt});
    auto *memo = w.findChild<QPlainTextEdit *>("Memo1");
    ASSERT_NE(memo, nullptr);
    const QRegularExpression traced("^log: .*logs", QRegularExpression::MultilineOption);
    EXPECT_TRUE(waitUntil([&] { return memo->toPlainText().contains(traced); }, 10000))
        << memo->toPlainText().toStdString();
}

} // namespace
} // namespace velano
