// The outbox against real peers on loopback: sends that found no server wait on disk,
// survive a restart (each tool run is a new process), go out once when the peers are
// back, and are never sent twice, also when the sending process is killed mid-send.
#include "outbox.h"
#include "outbox_pass.h"
#include "settings.h"
#include "share_jobs.h"

#include "peer_process.h"
#include "support/http_peer.h"
#include "support/run.h"
#include "support/temp_home.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <future>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velano::sharing {
namespace {

namespace fs = std::filesystem;
using velano::testing::PeerProcess;
using velano::testing::recorded;
using Strings = std::vector<std::string>;

class OutboxPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_httpOut = m_home.root() / "http";
        m_smtpOut = m_home.root() / "smtp";
        fs::create_directories(m_httpOut);
        fs::create_directories(m_smtpOut);
        m_smtpPort = velano::testing::freePort("127.0.0.1");
        // Nobody listens yet: the gallery's port is one that was free a moment ago.
        setfieldbyini("gallery_server", "http://127.0.0.1:" + std::to_string(velano::testing::freePort("127.0.0.1")),
                      false);
        setfieldbyini("email_hosti", "127.0.0.1", false);
        setfieldbyini("email_porti", std::to_string(m_smtpPort), false);
        setfieldbyini("email_useri", "op@booth.example", false);
        setfieldbyini("email_passi", "sekret-haslo", true);
        setfieldbyini("http_timeout_ms", "3000", false);
        setfieldbyini("outbox_wait_s", "1", false);
    }

    void startHttp(const QJsonObject &routes)
    {
        m_http = std::make_unique<velano::testing::HttpPeer>(m_httpOut, routes);
        const std::string &base = m_http->base();
        setfieldbyini("gallery_server", base, false);
        // The upload scripts' defaults followed the server when first read: set them too.
        setfieldbyini("www", base + "/imageupload.php", false);
        setfieldbyini("uploadwww", base + "/imageuploadl.php", false);
    }
    static QJsonObject linkAnswer() { return QJsonObject{{"status", 200}, {"body", "<link>x</link>"}}; }
    void startSmtp()
    {
        m_smtp = std::make_unique<PeerProcess>(
            Strings{velano::testing::kSystemPython, velano::testing::peerScript("smtp_peer.py"), "--mode", "plain",
                    "--host", "127.0.0.1", "--port", std::to_string(m_smtpPort), "--out", m_smtpOut.string()},
            std::chrono::seconds(20));
    }

    std::string writePhoto(const std::string &name)
    {
        m_home.write("arc/" + name, std::string(2000, 'p'));
        return m_home.file("arc/" + name).string();
    }

    static ShareOutcome send(ShareChannel channel, const std::string &photo, const std::string &address = "")
    {
        ShareRequest request;
        request.channel = channel;
        request.photoFile = photo;
        request.address = address;
        request.outbox = OutboxSettings::read();
        return runShare(request);
    }

    size_t mails() const { return recorded(m_smtpOut, "msg", ".eml").size(); }
    Strings requestPaths() const
    {
        Strings paths;
        for (const fs::path &file : recorded(m_httpOut, "req", ".json"))
            paths.push_back(velano::testing::readJson(file)["path"].toString().toStdString());
        return paths;
    }

    velano::testing::TempHome m_home;
    fs::path m_httpOut;
    fs::path m_smtpOut;
    int m_smtpPort = 0;
    std::unique_ptr<velano::testing::HttpPeer> m_http;
    std::unique_ptr<PeerProcess> m_smtp;
};

TEST_F(OutboxPeers, SendsWaitWhileThePeersAreDownAndArriveOnceAfterARestart)
{
    const std::string photo = writePhoto("Img20261214064000_print.jpg");

    const ShareOutcome mail = send(ShareChannel::Email, photo, "guest@y.example");
    const ShareOutcome upload = send(ShareChannel::Www, photo);
    for (const ShareOutcome *out : {&mail, &upload}) {
        EXPECT_TRUE(out->queued);
        EXPECT_EQ(out->report.lastStatus(), 0); // no fault on the guest's screen
        EXPECT_EQ(out->report.logLines.back().rfind("outbox: queued ", 0), 0u) << out->report.logLines.back();
    }
    const auto entries = Outbox::installed().list();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].photo, "arc/Img20261214064000_print.jpg");
    for (const fs::directory_entry &file : fs::directory_iterator(m_home.file("outbox"))) {
        std::ifstream in(file.path());
        const std::string text(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(text.find("sekret"), std::string::npos) << text; // no password on disk
    }

    // A new process, the peers still down: tried again, kept, waiting longer.
    auto again = velano::testing::runTool({"outbox", "retry"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("outbox: 2 sends"), std::string::npos) << again.out;
    for (const OutboxEntry &e : Outbox::installed().list()) {
        EXPECT_EQ(e.attempts, 2);
        EXPECT_EQ(e.state, OutboxEntry::State::Waiting);
        EXPECT_FALSE(e.lastError.empty());
    }

    startHttp({{"/imageupload.php", linkAnswer()}, {"/imageuploadl.php", linkAnswer()}});
    startSmtp();
    const auto sent = velano::testing::runTool({"outbox", "retry"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_NE(sent.out.find("outbox: empty"), std::string::npos) << sent.out;
    // Once more: nothing is left to send.
    velano::testing::runTool({"outbox", "retry"});
    EXPECT_EQ(mails(), 1u);
    Strings paths = requestPaths();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (Strings{"/imageupload.php", "/imageuploadl.php"})); // the mail's upload, the upload
    EXPECT_TRUE(Outbox::installed().list().empty());
}

TEST_F(OutboxPeers, ARefusedAddressIsNeitherQueuedNorTriedAgain)
{
    startHttp({{"/imageupload.php", linkAnswer()}});
    startSmtp();
    const std::string photo = writePhoto("p.jpg");

    const ShareOutcome refused = send(ShareChannel::Email, photo, "refuse@y.example");
    EXPECT_FALSE(refused.queued);
    EXPECT_EQ(refused.report.lastStatus(), 22);
    EXPECT_TRUE(Outbox::installed().list().empty());

    // A send that waited and is then refused leaves the outbox at once.
    const OutboxSettings settings = OutboxSettings::read();
    Outbox::installed().add(ShareChannel::Email, photo, "refuse@y.example", "no route",
                            std::chrono::system_clock::now(), settings);
    const PassResult pass = runOutboxPass(Outbox::installed(), settings, {true, ""}, std::chrono::system_clock::now());
    ASSERT_EQ(pass.lines.size(), 1u);
    EXPECT_NE(pass.lines[0].find("outbox refused"), std::string::npos) << pass.lines[0];
    EXPECT_TRUE(Outbox::installed().list().empty());
    EXPECT_EQ(mails(), 0u);
}

TEST_F(OutboxPeers, AKillMidSendLosesNothingAndSendsNothingTwice)
{
    // The gallery takes the request and never answers while the tool is killed.
    startHttp({{"/imageuploadl.php", QJsonObject{{"hang", true}}}});
    const std::string photo = writePhoto("p.jpg");
    const OutboxSettings settings = OutboxSettings::read();
    const OutboxEntry entry =
        Outbox::installed().add(ShareChannel::Www, photo, "", "no route", std::chrono::system_clock::now(), settings);

    const pid_t tool = fork();
    if (tool == 0) {
        execl(VELANO_BINARY_DIR "/tools/velano-tool", "velano-tool", "outbox", "retry", nullptr);
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (requestPaths().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(tool, SIGKILL);
    waitpid(tool, nullptr, 0);
    ASSERT_EQ(requestPaths().size(), 1u);
    ASSERT_EQ(Outbox::installed().find(entry.id)->state, OutboxEntry::State::Sending);

    // The gallery is back (a new server, recording afresh); the next pass does not know
    // whether the first try arrived, so it keeps the send for the operator and sends nothing.
    m_httpOut = m_home.root() / "http-again";
    fs::create_directories(m_httpOut);
    startHttp({{"/imageuploadl.php", linkAnswer()}});
    const PassResult pass = runOutboxPass(Outbox::installed(), settings, {true, ""}, std::chrono::system_clock::now());
    EXPECT_EQ(pass.sent, 0);
    EXPECT_EQ(Outbox::installed().find(entry.id)->state, OutboxEntry::State::Unsure);
    EXPECT_TRUE(requestPaths().empty());
    const auto listed = velano::testing::runTool({"outbox", "list"});
    EXPECT_NE(listed.out.find(entry.id + " www unsure"), std::string::npos) << listed.out;

    // The operator sends it on purpose: once.
    const auto retried = velano::testing::runTool({"outbox", "retry", entry.id});
    EXPECT_EQ(retried.status, 0) << retried.err;
    EXPECT_EQ(requestPaths().size(), 1u);
    EXPECT_TRUE(Outbox::installed().list().empty());
}

TEST_F(OutboxPeers, AGuestsSendDoesNotWaitBehindABackgroundRetry)
{
    // The outbox's e-mail goes through the gallery's "/imageupload.php", which hangs (until
    // the server goes); the guest's upload goes to "/imageuploadl.php", which answers.
    startHttp({{"/imageupload.php", QJsonObject{{"hang", true}}}, {"/imageuploadl.php", linkAnswer()}});
    setfieldbyini("http_timeout_ms", "60000", false);
    const std::string photo = writePhoto("p.jpg");
    const OutboxSettings settings = OutboxSettings::read();
    Outbox::installed().add(ShareChannel::Email, photo, "guest@y.example", "no route",
                            std::chrono::system_clock::now() - std::chrono::hours(1), settings);

    std::atomic<bool> passDone{false};
    std::thread pass([&] {
        runOutboxPass(Outbox::installed(), settings, {true, ""}, std::chrono::system_clock::now());
        passDone = true;
    });
    // The retry's request is at the gallery and hangs there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (requestPaths().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(requestPaths(), Strings{"/imageupload.php"});

    // The retry cannot end while the server holds it, and the guest's send is done meanwhile.
    std::future<ShareOutcome> upload = std::async(std::launch::async, [&] { return send(ShareChannel::Www, photo); });
    const bool doneMeanwhile = upload.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(doneMeanwhile) << "the guest's send waits for the retry";
    EXPECT_FALSE(passDone);
    m_http.reset(); // the hanging request ends with the server
    pass.join();
    if (doneMeanwhile) {
        const ShareOutcome out = upload.get();
        EXPECT_EQ(out.result, 0);
        EXPECT_FALSE(out.queued);
    }
}

} // namespace
} // namespace velano::sharing
