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
        browser = makeBrowser(&window);
        browser->widget()->resize(800, 600);
        browser->setHandlers({[this](const std::string &url) { reports.push_back(url); },
                              [this](int x, int y) { clicks.emplace_back(x, y); }, [] {}});
        window.show();
        // A page that reports its own action when asked, as the guest pages do.
        home.write("patterns/Page.html",
                   "<html><body><script>alert('never shown');"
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

} // namespace
} // namespace velano
