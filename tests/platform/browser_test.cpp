// The embedded browser under the offscreen platform: every report of a page reaches
// the booth, including the same notification twice.
#include "browser.h"

#include "support/temp_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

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
                              [this](int x, int y) { clicks.emplace_back(x, y); }, [] {},
                              [this](const std::string &url) { refused.push_back(url); }});
        window.show();
        // A page that reports its own action when asked, as the guest pages do.
        home.write("patterns/Page.html", "<html><body><script>alert('never shown');"
                                         "function act(c){location.href='Page.html#Page-'+c;}</script></body></html>");
        pageUrl = "file://" + home.file("patterns/Page.html").string();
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

} // namespace
} // namespace velano
