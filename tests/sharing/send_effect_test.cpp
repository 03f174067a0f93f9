/*
 * Tests of the booth's SendEffect, which turns the booth flow's send requests into sharing jobs.
 * The first test checks how a flow request maps to a ShareRequest. The second checks that
 * completions come back on the application's thread with the status to show. It runs a real
 * QCoreApplication event loop until both completions arrive or 20 s pass.
 */
#include "send_effect.h"
#include "settings.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace velano::booth {
namespace {

TEST(SendEffect, FlowRequestsBecomeShareRequests)
{
    velano::testing::TempHome home;
    const sharing::ShareRequest mail =
        SendEffect::toShareRequest({SendChannel::Email, "guest@y.example", "", "/b/arc/Img1_print.jpg"});
    EXPECT_EQ(mail.channel, sharing::ShareChannel::Email);
    EXPECT_EQ(mail.address, "guest@y.example");
    EXPECT_EQ(mail.photoFile, "/b/arc/Img1_print.jpg");
    // For e-mail the photo source is the screen composition at tmp/tmp.jpg under the home.
    EXPECT_EQ(mail.photoSource, home.file("tmp/tmp.jpg").string());

    const sharing::ShareRequest face = SendEffect::toShareRequest({SendChannel::Face, "jan", "p q", "/b/a.jpg"});
    EXPECT_EQ(face.channel, sharing::ShareChannel::Facebook);
    EXPECT_EQ(face.password, "p q");
    EXPECT_EQ(face.photoSource, ""); // the flow composed it for sharing already
}

// What one completion reported: the channel, the optional status, and the thread the callback ran
// on.
struct Finish {
    SendChannel channel;
    std::optional<int> status;
    QThread *thread;
};

TEST(SendEffect, CompletionsArriveOnTheUiThreadWithTheStatusToSet)
{
    velano::testing::TempHome home;
    // Nothing listens on port 1: the upload fails at once.
    setfieldbyini("gallery_server", "http://127.0.0.1:1", false);
    home.write("tmp/tmp.jpg", "screen composition");
    home.write("arc/Img1_print.jpg", "old");
    int argc = 1;
    char name[] = "booth_send_effect_tests";
    char *argv[] = {name, nullptr};
    // QCoreApplication takes argc by reference and keeps argv, so both live in locals that outlast
    // the event loop.
    QCoreApplication app(argc, argv);

    std::vector<Finish> finished;
    std::vector<std::string> traced;
    SendEffect effect(
        [&](const SendRequest &request, std::optional<int> status) {
            finished.push_back({request.channel, status, QThread::currentThread()});
            // The loop quits after both sends report. The 20 s single shot below quits anyway, so
            // a lost completion fails the assert instead of hanging the test.
            if (finished.size() == 2)
                app.quit();
        },
        [&](const std::string &line) { traced.push_back(line); });
    effect.start({SendChannel::Www, "", "", home.file("arc/Img1_print.jpg").string()});
    effect.start({SendChannel::Email, "", "", home.file("arc/Img1_print.jpg").string()});
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();

    ASSERT_EQ(finished.size(), 2u);
    for (const Finish &f : finished) {
        // Each completion callback ran on the application's own thread.
        EXPECT_EQ(f.thread, app.thread());
        if (f.channel == SendChannel::Www) {
            // Nothing listens on port 1, so the upload fails and the completion carries 25, the
            // status an upload failure sets in the sharing tests.
            EXPECT_EQ(f.status, 25);
        } else {
            // No address: nothing sent and no status, but the photo was put in place.
            EXPECT_EQ(f.status, std::nullopt);
            EXPECT_EQ(home.read("arc/Img1_print.jpg"), "screen composition");
        }
    }
    // The failed upload leaves no gallery link behind.
    EXPECT_TRUE(effect.lastGalleryLink().empty());
}

} // namespace
} // namespace velano::booth
