// The outbox across a restart of the real booth program: a guest's e-mail and gallery
// upload meet no server and wait in the outbox while the guest is told they will be
// sent; the booth is stopped and started again; the servers come back; each send
// arrives once and the outbox is empty. The guest is played through the booth's
// browser (its remote debugging port), as a touch on the page would do it.
#include "atomic_file.h"
#include "outbox.h"
#include "sharing/peer_process.h"
#include "support/http_peer.h"
#include "support/run.h"
#include "support/temp_home.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velano {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// The booth program on a temporary installation, its browser open to a guest on a
// debugging port; killed with the object (a booth has no gentler stop).
class BoothProcess {
public:
    BoothProcess(const testing::TempHome &home, int debugPort)
    {
        const std::string velano = home.file("Velano").string();
        m_pid = fork();
        if (m_pid == 0) {
            setenv("QTWEBENGINE_REMOTE_DEBUGGING", ("127.0.0.1:" + std::to_string(debugPort)).c_str(), 1);
            execl(velano.c_str(), velano.c_str(), nullptr);
            _exit(127);
        }
    }
    ~BoothProcess() { stop(); }
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

std::string dayLog(const testing::TempHome &home)
{
    std::string text;
    if (fs::exists(home.file("logs")))
        for (const auto &entry : fs::directory_iterator(home.file("logs"))) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            text += all.str();
        }
    return text;
}

template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    return condition();
}

class OutboxRestart : public ::testing::Test {
protected:
    OutboxRestart()
    {
        fs::copy(fs::path(VELANO_BINARY_DIR) / "data/stage", home.home(), fs::copy_options::recursive);
        EXPECT_EQ(testing::runTool({"demo-patterns"}).status, 0);
        // A copy of its own: a booth ends at once when another process of its program file
        // runs, and parallel tests start booths too.
        fs::copy_file(fs::path(VELANO_BINARY_DIR) / "booth/app/Velano", home.file("Velano"));
        m_smtpPort = testing::freePort("127.0.0.1");
        m_httpPort = testing::freePort("127.0.0.1");
        m_debugPort = testing::freePort("127.0.0.1");
        const std::string gallery = "http://127.0.0.1:" + std::to_string(m_httpPort);
        // Sends by e-mail (its link through the gallery) and to the gallery; the outbox
        // tries every second.
        for (const auto &[key, value] :
             std::vector<std::pair<std::string, std::string>>{{"StayOnTop", "0"},
                                                              {"sound_on", "1"},
                                                              {"canon", "1"},
                                                              {"licznik", "100"},
                                                              // short waits between the visit's pages
                                                              {"delay_odlicz", "1"},
                                                              {"time_ustaw", "1"},
                                                              {"TimePrepare", "1"},
                                                              {"is_email", "1"},
                                                              {"is_www", "1"},
                                                              {"email_hosti", "127.0.0.1"},
                                                              {"email_porti", std::to_string(m_smtpPort)},
                                                              {"email_useri", "op@booth.example"},
                                                              {"gallery_server", gallery},
                                                              {"www", gallery + "/imageupload.php"},
                                                              {"uploadwww", gallery + "/imageuploadl.php"},
                                                              {"http_timeout_ms", "3000"},
                                                              {"outbox_wait_s", "1"},
                                                              {"outbox_maxwait_s", "1"}}) {
            const testing::RunResult set = testing::runTool({"ini", "set", key, value});
            EXPECT_EQ(set.status, 0) << key << ": " << set.err;
        }
        const testing::RunResult password =
            testing::runTool({"ini", "set", "email_passi", "sekret-haslo", "--encoded"});
        EXPECT_EQ(password.status, 0) << password.err;
        fs::create_directories(home.root() / "sheets");
        setenv("VELANO_VIRTUAL_PRINTER", (home.root() / "sheets").c_str(), 1);
        setenv("VELANO_CAMERA", "simulator", 1);
    }
    ~OutboxRestart() override
    {
        unsetenv("VELANO_CAMERA");
        unsetenv("VELANO_VIRTUAL_PRINTER");
    }

    // Waits for the page and touches it as the guest would (ACTION), or waits for the page
    // to show a text; the page's text, or the helper's complaint, in out.
    bool guest(const std::string &page, const std::string &action, std::string *out = nullptr,
               const std::string &expect = "")
    {
        Strings argv{testing::kSystemPython, std::string(VELANO_SOURCE_DIR) + "/tests/e2e/guest/cdp_guest.py",
                     std::to_string(m_debugPort), page};
        if (!action.empty())
            argv.push_back(action);
        argv.insert(argv.end(), {"--timeout", "90"});
        if (!expect.empty())
            argv.insert(argv.end(), {"--expect", expect});
        const testing::RunResult r = testing::run(argv);
        if (out)
            *out = r.out + r.err;
        return r.status == 0;
    }

    void startPeers()
    {
        m_smtp = std::make_unique<testing::PeerProcess>(
            Strings{testing::kSystemPython, testing::peerScript("smtp_peer.py"), "--mode", "plain", "--host",
                    "127.0.0.1", "--port", std::to_string(m_smtpPort), "--out", m_smtpOut.string()},
            20s);
        m_http = std::make_unique<testing::HttpPeer>(
            m_httpOut,
            QJsonObject{
                {"/imageupload.php", QJsonObject{{"status", 200}, {"body", "<link>http://g.example/a.jpg</link>"}}},
                {"/imageuploadl.php", QJsonObject{{"status", 200}, {"body", "<link>http://g.example/b.jpg</link>"}}}},
            m_httpPort);
    }

    size_t mails() const { return testing::recorded(m_smtpOut, "msg", ".eml").size(); }
    Strings requestPaths() const
    {
        Strings paths;
        for (const fs::path &file : testing::recorded(m_httpOut, "req", ".json"))
            paths.push_back(testing::readJson(file)["path"].toString().toStdString());
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    sharing::Outbox outbox() const { return sharing::Outbox(home.file("outbox")); }

    testing::TempHome home;
    int m_smtpPort = 0;
    int m_httpPort = 0;
    int m_debugPort = 0;
    fs::path m_smtpOut = home.root() / "smtp";
    fs::path m_httpOut = home.root() / "http";
    std::unique_ptr<testing::PeerProcess> m_smtp;
    std::unique_ptr<testing::HttpPeer> m_http;
};

TEST_F(OutboxRestart, SendsThatFoundNoServerArriveOnceAfterTheBoothIsStartedAgain)
{
    fs::create_directories(m_smtpOut);
    auto booth = std::make_unique<BoothProcess>(home, m_debugPort);
    std::string said;
    ASSERT_TRUE(guest("StartAnimation", "GoToNextPage", &said)) << said << dayLog(home);
    ASSERT_TRUE(guest("SelectPattern", "SelectedPattern-patt0", &said)) << said << dayLog(home);
    ASSERT_TRUE(guest("SelectAction", "SelectedAction-act1", &said)) << said << dayLog(home);
    ASSERT_TRUE(guest("PrepareEmail", "GoToNextPage-gosc%40example.pl", &said)) << said << dayLog(home);
    // No server: the guest reads that the photo will be sent, not a fault.
    const std::string willBeSent = "Zdjęcie wyślemy, gdy tylko fotobudka będzie online";
    EXPECT_TRUE(guest("SendEmail", "", &said, willBeSent)) << said << dayLog(home);
    ASSERT_TRUE(guest("SendEmail", "GoToNextPage", &said)) << said << dayLog(home);
    ASSERT_TRUE(guest("SelectAction", "SelectedAction-act4", &said)) << said << dayLog(home);
    EXPECT_TRUE(guest("SendWww", "", &said, willBeSent)) << said << dayLog(home);
    ASSERT_EQ(outbox().list().size(), 2u) << dayLog(home);

    {
        // Stopped while no try is under way (a pass holds this lock), so nothing is left
        // half sent.
        const FileLock noPass(home.file("outbox/outbox"), 10s);
        booth->stop();
    }
    EXPECT_EQ(outbox().list().size(), 2u);
    EXPECT_EQ(sharing::summarize(outbox().list()).unsure, 0);

    // Started again, still without servers: the sends keep waiting; then the servers come.
    booth = std::make_unique<BoothProcess>(home, m_debugPort);
    ASSERT_TRUE(guest("StartAnimation", "", &said)) << said << dayLog(home);
    {
        // Both servers come back between two passes.
        const FileLock noPass(home.file("outbox/outbox"), 10s);
        startPeers();
    }
    EXPECT_TRUE(waitUntil([&] { return outbox().list().empty(); }, 60s)) << dayLog(home);
    EXPECT_TRUE(waitUntil([&] { return mails() == 1 && requestPaths().size() == 2; }, 10s)) << dayLog(home);
    // A few more passes send nothing twice.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(mails(), 1u);
    EXPECT_EQ(requestPaths(), (Strings{"/imageupload.php", "/imageuploadl.php"})); // the mail's link, the upload
    EXPECT_TRUE(outbox().list().empty());
    booth->stop();
}

} // namespace
} // namespace velano
