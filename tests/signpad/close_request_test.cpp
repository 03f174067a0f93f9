// The close request between booth and pad, both ends in one process.
#include "pad_app.h"
#include "runtime_dir.h"

#include "close_request.h"
#include "paths.h"
#include "close_request_server.h"
#include "signpad_client.h"

#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <fstream>

using namespace velano::signpad;
using velano::testing::PrivateRuntimeDir;

namespace {

// The runtime member gives each test its own runtime folder, and closeRequestSocketPath builds the
// socket path under it, so tests do not meet each other's sockets.
class CloseRequestTest : public ::testing::Test {
protected:
    // The sockets and QSignalSpy::wait need an application object to run their event loop.
    void SetUp() override { velano::testing::ensurePadApplication(); }

    QString socketPath() const { return QString::fromStdString(closeRequestSocketPath()); }

    // Sends a request and waits for its outcome.
    std::pair<CloseOutcome, QString> request(int timeoutMs = 3000)
    {
        SignpadCloser closer;
        QSignalSpy spy(&closer, &SignpadCloser::finished);
        closer.requestClose(timeoutMs);
        // busy is already true before any event is processed, so the outcome can only arrive later
        // through finished.
        EXPECT_TRUE(closer.busy());
        // The extra 2000 ms lets the closer report its own time-out first; if finished never
        // arrives, the helper returns NoAnswer with the detail "no signal".
        if (!spy.wait(timeoutMs + 2000))
            return {CloseOutcome::NoAnswer, "no signal"};
        // finished carries the outcome as its first argument and the detail text as its second.
        return {spy.at(0).at(0).value<CloseOutcome>(), spy.at(0).at(1).toString()};
    }

    PrivateRuntimeDir runtime;
};

} // namespace

TEST_F(CloseRequestTest, SocketIsNamedAfterThePadTitleAndTheInstallationInTheRuntimeFolder)
{
    // The socket sits in the runtime folder and is named "kvsignt-" followed by the installation
    // tag of the program folder.
    EXPECT_EQ(closeRequestSocketPath(),
              (runtime.path() / ("kvsignt-" + installationTag(velano::programFolder()))).string());
    // Two installations on one machine: two sockets, so neither closes the other's pad.
    EXPECT_NE(installationTag("/opt/booth-a/"), installationTag("/opt/booth-b/"));
    // The same folder always gives the same tag, so later starts of one installation find the same
    // socket.
    EXPECT_EQ(installationTag("/opt/booth-a/"), installationTag("/opt/booth-a/"));
    EXPECT_EQ(installationTag("/opt/booth-a/").size(), 12u);
}

TEST_F(CloseRequestTest, PadThatSavedAnswersSaved)
{
    CloseRequestServer server;
    ASSERT_TRUE(server.listen(socketPath())) << server.errorString().toStdString();
    int requests = 0;
    QObject::connect(&server, &CloseRequestServer::closeRequested, [&] {
        ++requests;
        // The server replies as soon as the request arrives, and answer(true) is reported to the
        // closer as Saved.
        server.answer(true);
    });
    const auto [outcome, detail] = request();
    EXPECT_EQ(outcome, CloseOutcome::Saved);
    EXPECT_EQ(requests, 1);
}

TEST_F(CloseRequestTest, PadThatCouldNotSaveSaysWhy)
{
    CloseRequestServer server;
    ASSERT_TRUE(server.listen(socketPath()));
    QObject::connect(&server, &CloseRequestServer::closeRequested, [&] { server.answer(false, "disk full\nreally"); });
    const auto [outcome, detail] = request();
    EXPECT_EQ(outcome, CloseOutcome::SaveFailed);
    // The reason comes back with its newline replaced by a space.
    EXPECT_EQ(detail, "disk full really");
}

TEST_F(CloseRequestTest, NoPadMeansNotRunning)
{
    // When nothing listens, both the asynchronous closer and the blocking requestCloseAndWait
    // report NotRunning.
    EXPECT_EQ(request().first, CloseOutcome::NotRunning);
    std::string detail;
    EXPECT_EQ(requestCloseAndWait(500, &detail), CloseOutcome::NotRunning);
}

TEST_F(CloseRequestTest, SilentPadGivesNoAnswerAfterTheTimeOut)
{
    CloseRequestServer server;
    ASSERT_TRUE(server.listen(socketPath()));
    // A server that accepts but never answers is reported as NoAnswer once the closer's 300 ms
    // have passed.
    EXPECT_EQ(request(300).first, CloseOutcome::NoAnswer);
}

TEST_F(CloseRequestTest, OtherTextIsNotACloseRequest)
{
    CloseRequestServer server;
    ASSERT_TRUE(server.listen(socketPath()));
    int requests = 0;
    QObject::connect(&server, &CloseRequestServer::closeRequested, [&] { ++requests; });
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    // Any text other than a close request makes the server drop the connection without emitting
    // closeRequested.
    socket.write("open\n");
    socket.flush();
    QSignalSpy gone(&socket, &QLocalSocket::disconnected);
    EXPECT_TRUE(gone.wait(2000));
    EXPECT_EQ(requests, 0);
}

TEST_F(CloseRequestTest, StaleSocketIsReplacedButALivePadKeepsItsOwn)
{
    // A plain file at the socket path stands in for one left behind by a pad that ended. The first
    // listen replaces it, but the second listen fails because a live server holds the path.
    std::ofstream(closeRequestSocketPath()) << "left behind";
    CloseRequestServer first;
    ASSERT_TRUE(first.listen(socketPath())) << first.errorString().toStdString();
    CloseRequestServer second;
    EXPECT_FALSE(second.listen(socketPath()));
    QObject::connect(&first, &CloseRequestServer::closeRequested, [&] { first.answer(true); });
    // The request reaches the first server, which still owns the socket.
    EXPECT_EQ(request().first, CloseOutcome::Saved);
}

// The guest may touch "Gotowe" while the pad is still starting: a request for a pad the
// booth started waits until it listens, within the request's time.
TEST_F(CloseRequestTest, RequestForAStartingPadWaitsUntilItListens)
{
    CloseRequestServer server;
    QObject::connect(&server, &CloseRequestServer::closeRequested, [&] { server.answer(true); });
    // The server starts listening only 400 ms after the request is made.
    QTimer::singleShot(400, [&] { ASSERT_TRUE(server.listen(socketPath())); });
    SignpadCloser closer;
    QSignalSpy spy(&closer, &SignpadCloser::finished);
    // The second argument makes the closer wait for a pad that is still starting instead of
    // reporting NotRunning at once.
    closer.requestClose(3000, true);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).value<CloseOutcome>(), CloseOutcome::Saved) << spy.at(0).at(1).toString().toStdString();
}

TEST_F(CloseRequestTest, PadThatNeverListensIsNotRunningOnceTheWaitIsOver)
{
    SignpadCloser closer;
    QSignalSpy spy(&closer, &SignpadCloser::finished);
    QElapsedTimer elapsed;
    elapsed.start();
    closer.requestClose(500, true);
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(spy.at(0).at(0).value<CloseOutcome>(), CloseOutcome::NotRunning);
    // The closer uses up its whole 500 ms wait before giving up; the bound is set slightly lower
    // to allow for timer slack.
    EXPECT_GE(elapsed.elapsed(), 450);
}
