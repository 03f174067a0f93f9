// The embedded browser under the offscreen platform: every report of a page reaches
// the booth, including the same notification twice.
#include "browser.h"

#include "support/temp_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointingDevice>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace velano {
namespace {

class BrowserTest : public ::testing::Test {
protected:
    BrowserTest()
    {
        window.resize(800, 600);
        browser = makeBrowser(&window, home.file("patterns").string());
        browser->widget()->resize(800, 600);
        browser->setHandlers({[this](const std::string &url) { reports.push_back(url); },
                              [this](int x, int y) {
                                  clicks.emplace_back(x, y);
                                  return x < 100 && y < 100; // the booth's exit-gate corner
                              },
                              [] {}, [this](const std::string &url) { refused.push_back(url); }});
        window.show();
        // A page that reports its own action when asked, as the guest pages do.
        home.write("patterns/Page.html", "<html><body><script>alert('never shown');"
                                         "function act(c){location.href='Page.html#Page-'+c;}</script></body></html>");
        pageUrl = "file://" + home.file("patterns/Page.html").string();
    }

    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    // What the page itself saw, as its script recorded it.
    QString pageSaw()
    {
        auto *view = qobject_cast<QWebEngineView *>(browser->widget());
        QString seen;
        bool answered = false;
        view->page()->runJavaScript(QStringLiteral("seen.join(' ')"), [&](const QVariant &value) {
            seen = value.toString();
            answered = true;
        });
        waitUntil([&] { return answered; });
        return seen;
    }

    bool waitFor(size_t count)
    {
        QElapsedTimer t;
        t.start();
        while (reports.size() < count && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return reports.size() >= count;
    }

    testing::TempHome home;
    QWidget window;
    Browser *browser = nullptr;
    std::vector<std::string> reports;
    std::vector<std::pair<int, int>> clicks;
    std::vector<std::string> refused;
    std::string pageUrl;
};

TEST_F(BrowserTest, ReportsLoadsFragmentsAndRepeatedNotifications)
{
    browser->navigate(home.file("patterns/Page.html").string());
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(reports[0], pageUrl);

    // The booth itself sends a notification to the loaded page (as at the end of a print).
    browser->navigate(home.file("patterns/Page.html").string() + "#Page-GoToNextPage");
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(reports[1], pageUrl + "#Page-GoToNextPage");

    // Handled: the fragment is forgotten without a report, so the same one is seen again.
    browser->forgetFragment();
    browser->navigate(home.file("patterns/Page.html").string() + "#Page-GoToNextPage");
    ASSERT_TRUE(waitFor(3));
    EXPECT_EQ(reports[2], pageUrl + "#Page-GoToNextPage");

    // Not forgotten: the identical notification is still reported.
    browser->navigate(home.file("patterns/Page.html").string() + "#Page-GoToNextPage");
    ASSERT_TRUE(waitFor(4));
    EXPECT_EQ(reports.size(), 4u);

    // A plain navigation to the same page loads it afresh.
    browser->navigate(home.file("patterns/Page.html").string());
    ASSERT_TRUE(waitFor(5));
    EXPECT_EQ(reports[4], pageUrl);

    browser->navigate("about:blank");
    ASSERT_TRUE(waitFor(6));
    EXPECT_EQ(reports[5], "about:blank");
}

// A link, a script or the booth itself naming an address outside the pages folder: the
// browser stays on the page and reports the refusal.
TEST_F(BrowserTest, StaysOnItsOwnPages)
{
    home.write("outside.html", "<html><body>outside</body></html>");
    home.write("patterns/Leave.html",
               "<html><body><script>setTimeout(function(){location.href='http://127.0.0.1:9/away';}, 50);"
               "setTimeout(function(){location.href='../outside.html';}, 300);"
               "setTimeout(function(){location.href='Leave.html#Leave-done';}, 600);</script></body></html>");
    browser->navigate(home.file("patterns/Leave.html").string());
    ASSERT_TRUE(waitFor(2));
    const std::string leave = "file://" + home.file("patterns/Leave.html").string();
    EXPECT_EQ(reports, (std::vector<std::string>{leave, leave + "#Leave-done"}));
    EXPECT_EQ(refused,
              (std::vector<std::string>{"http://127.0.0.1:9/away", "file://" + home.file("outside.html").string()}));

    browser->navigate(home.file("outside.html").string());
    browser->navigate("about:blank");
    ASSERT_TRUE(waitFor(3));
    EXPECT_EQ(reports.back(), "about:blank");
    EXPECT_EQ(refused.size(), 3u);
}

// The operator's corner on a touch screen and by mouse: the press reaches the booth, and
// neither it nor the click it would make reaches the page; elsewhere the page gets both.
TEST_F(BrowserTest, CornerPressGoesToTheBoothAndNotToThePage)
{
    home.write("patterns/Touch.html",
               "<html><body style='margin:0;width:100vw;height:100vh'><script>var seen = [];"
               "['pointerdown', 'touchstart', 'mousedown', 'click'].forEach(function (type) {"
               "  document.addEventListener(type, function (e) { var p = e.touches ? e.touches[0] : e;"
               "    seen.push(type + '@' + Math.round(p.clientX) + ',' + Math.round(p.clientY)); });"
               "});</script></body></html>");
    browser->navigate(home.file("patterns/Touch.html").string());
    ASSERT_TRUE(waitFor(1));
    QWidget *render = browser->widget()->focusProxy();
    ASSERT_TRUE(waitUntil([&] { return (render = browser->widget()->focusProxy()) != nullptr; }));
    static QPointingDevice *touchScreen = QTest::createTouchDevice();

    const auto touch = [&](QPoint at) {
        QTest::touchEvent(&window, touchScreen).press(0, at, &window);
        QTest::touchEvent(&window, touchScreen).release(0, at, &window);
    };
    touch({20, 30});
    touch({400, 300});
    ASSERT_TRUE(waitUntil([&] { return pageSaw().contains("click@400,300"); })) << pageSaw().toStdString();
    EXPECT_TRUE(pageSaw().contains("touchstart@400,300"));
    EXPECT_FALSE(pageSaw().contains("@20,30")) << pageSaw().toStdString();
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{20, 30}, {400, 300}}));

    clicks.clear();
    QTest::mouseClick(render, Qt::LeftButton, {}, render->mapFrom(&window, QPoint(40, 50)));
    QTest::mouseClick(render, Qt::LeftButton, {}, render->mapFrom(&window, QPoint(500, 200)));
    ASSERT_TRUE(waitUntil([&] { return pageSaw().contains("click@500,200"); })) << pageSaw().toStdString();
    EXPECT_FALSE(pageSaw().contains("@40,50")) << pageSaw().toStdString();
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{40, 50}, {500, 200}}));
}

} // namespace
} // namespace velano
