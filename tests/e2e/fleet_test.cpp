// The fleet status against a private mosquitto broker on loopback: a replayed visit
// leaves its retained status with the right counts, velano-tool fleet lists the booth,
// and a booth program that is killed leaves its last will.
#include "mqtt.h"
#include "platform/cups_peers.h"
#include "support/run.h"
#include "support/temp_home.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velano {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// mosquitto on a free loopback port, stopped with the object.
class Broker {
public:
    // m_port is chosen before the config is written from it; the config binds mosquitto to
    // loopback only, admits clients without credentials and turns persistence off, so each Broker
    // starts with no retained messages.
    Broker() : m_port(testing::freeLoopbackPort())
    {
        const fs::path conf = m_folder.path() / "mosquitto.conf";
        std::ofstream(conf) << "listener " << m_port << " 127.0.0.1\nallow_anonymous true\npersistence false\n";
        // The broker's output goes to mosquitto.log beside the config.
        m_process = std::make_unique<testing::ChildProcess>(std::vector<std::string>{"mosquitto", "-c", conf.string()},
                                                            std::map<std::string, std::string>{},
                                                            m_folder.path() / "mosquitto.log");
    }
    std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(m_port); }

private:
    testing::PeerFolder m_folder;
    int m_port;
    std::unique_ptr<testing::ChildProcess> m_process;
};

// A subscriber that keeps the last message of each topic.
class Watcher {
public:
    // The subscription is registered before start, so it is in place when the client connects.
    explicit Watcher(const Broker &broker)
    {
        MqttOptions options;
        // A bad URL fails the test here, but the watcher still goes on to start.
        EXPECT_TRUE(parseBrokerAddress(broker.url(), options));
        options.clientId = "test-watcher";
        m_client->subscribe("velano/#", [this](const MqttMessage &message) {
            // m_last is guarded by m_mutex, which waitFor takes as well.
            std::lock_guard lock(m_mutex);
            m_last[message.topic] = message.payload;
        });
        EXPECT_TRUE(m_client->start(options)) << m_client->lastError();
    }
    ~Watcher() { m_client->stop(); }

    // The last payload on topic once it satisfies wanted, else "" after the timeout.
    template <typename Wanted>
    std::string waitFor(const std::string &topic, Wanted wanted, std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Polls every 50 ms and checks only the latest payload per topic, so a matching message
        // already replaced by a newer one is never seen.
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(m_mutex);
                auto it = m_last.find(topic);
                if (it != m_last.end() && wanted(it->second))
                    return it->second;
            }
            // Sleeps with the lock released, so the handler can store messages meanwhile.
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

private:
    // Declared first, so it exists before the constructor body uses it.
    std::unique_ptr<MqttClient> m_client = makeMqttClient();
    std::mutex m_mutex;
    std::map<std::string, std::string> m_last;
};

// Only payloads that parse to a non-empty JSON object pass; the plain "offline" payload and
// malformed text both fail.
bool isJson(const std::string &payload)
{
    return !QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object().isEmpty();
}

// ASSERT in a void helper returns from this helper only, so the calling test goes on after a
// failed tool run.
void tool(const std::vector<std::string> &args)
{
    const testing::RunResult result = testing::runTool(args);
    ASSERT_EQ(result.status, 0) << result.err;
}

TEST(Fleet, AReplayedVisitLeavesItsRetainedStatusAndTheToolListsTheBooth)
{
    Broker broker;
    testing::TempHome home;
    // One pattern of two photos, as the replay script expects; counts from earlier days.
    home.write("FRAMES/frame1.png", "png");
    // licznik 321 and countglb 1234 are expected back in the status as paper_left and
    // prints_total.
    home.write("config.ini", "[options]\r\nlicznik=321\r\nmqtt_broker=" + broker.url() +
                                 "\r\nmqtt_booth=booth-7\r\nmqtt_user=fleet\r\n[FRAMES]\r\ncount=1\r\n"
                                 "[FRAMES1]\r\nname=frame1.png\r\nW1=40\r\nW2=40\r\n"
                                 "[paperlicznik]\r\ncountglb=1234\r\n");
    // The stored password is later checked not to appear in the published payload.
    tool({"ini", "set", "mqtt_password", "s3cret-pass", "--encoded"});

    const fs::path script = fs::path(VELANO_SOURCE_DIR) / "tests/booth/replays/default_visit.replay";
    std::ifstream in(script);
    const std::string input((std::istreambuf_iterator<char>(in)), {});
    // The visit script goes to the tool's standard input.
    const testing::RunResult replay = testing::runTool({"replay", "--fleet"}, input);
    ASSERT_EQ(replay.status, 0) << replay.err;
    ASSERT_NE(replay.out.find("navigate patterns/ThankYou.html"), std::string::npos) << replay.out;

    // The watcher connects only after the replay has ended, so the status it receives must be a
    // retained one.
    Watcher watcher(broker);
    const std::string payload = watcher.waitFor("velano/booth-7/status", isJson, 10s);
    ASSERT_FALSE(payload.empty());
    const QJsonObject status = QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
    EXPECT_EQ(status["booth"].toString(), "booth-7");
    EXPECT_EQ(status["status"].toInt(), 0);
    EXPECT_EQ(status["visits"].toInt(), 1);
    EXPECT_EQ(status["printed"].toInt(), 1);
    EXPECT_EQ(status["paper_left"].toInt(), 321);
    EXPECT_EQ(status["prints_total"].toInt(), 1234);
    // Only the date part is compared.
    EXPECT_EQ(status["last_visit"].toString().left(10), "2024-01-01");
    EXPECT_EQ(status["camera"].toString(), "ok");
    EXPECT_EQ(payload.find("s3cret"), std::string::npos);

    const testing::RunResult fleet = testing::runTool({"fleet", "--broker", broker.url(), "--wait", "1000"});
    ASSERT_EQ(fleet.status, 0) << fleet.err;
    // rfind at position 0 checks that the output starts with these fields.
    EXPECT_EQ(fleet.out.rfind("booth-7\tonline\tstatus 0\tpaper 321\tprints today 0 total 1234\t", 0), 0u) << fleet.out;
    EXPECT_NE(fleet.out.find("\tvisits 1 printed 1\t"), std::string::npos) << fleet.out;
    EXPECT_EQ(fleet.out.back(), '\n');
}

TEST(Fleet, AKilledBoothLeavesItsLastWill)
{
    Broker broker;
    testing::TempHome home;
    // Staged data plus demo patterns give the real program a full installation to start from.
    fs::copy(fs::path(VELANO_BINARY_DIR) / "data/stage", home.home(), fs::copy_options::recursive);
    tool({"demo-patterns"});
    for (const auto &[key, value] : {std::pair<std::string, std::string>{"StayOnTop", "0"},
                                     {"sound_on", "1"},
                                     {"canon", "1"},
                                     {"mqtt_broker", broker.url()},
                                     {"mqtt_booth", "hall-2"}})
        tool({"ini", "set", key, value});
    fs::create_directories(home.root() / "sheets");
    // Set in this process so the forked booth inherits them, and unset at the end so they do not
    // reach other tests in the same process.
    setenv("VELANO_VIRTUAL_PRINTER", (home.root() / "sheets").c_str(), 1);
    setenv("VELANO_CAMERA", "simulator", 1);
    Watcher watcher(broker);

    // A copy of its own: a booth ends at once when another process of its program file
    // runs, and parallel tests start booths too.
    const std::string velano = home.file("Velano").string();
    fs::copy_file(fs::path(VELANO_BINARY_DIR) / "booth/app/Velano", velano);
    // In the child, execl replaces the process image; _exit(127) runs only if exec fails and skips
    // the test framework's exit handlers.
    const pid_t booth = fork();
    if (booth == 0) {
        execl(velano.c_str(), velano.c_str(), nullptr);
        _exit(127);
    }
    // Allows 60 s for the real program to start and publish its first JSON status.
    const std::string online = watcher.waitFor("velano/hall-2/status", isJson, 60s);
    EXPECT_FALSE(online.empty());
    // SIGKILL leaves the program no chance to disconnect, so "offline" can only come from the
    // broker publishing the last will.
    kill(booth, SIGKILL);
    // Reaps the child so it does not linger as a zombie.
    waitpid(booth, nullptr, 0);
    EXPECT_EQ(watcher.waitFor(
                  "velano/hall-2/status", [](const std::string &p) { return p == "offline"; }, 30s),
              "offline");

    const testing::RunResult fleet = testing::runTool({"fleet", "--broker", broker.url(), "--wait", "1000"});
    // An offline booth is listed with its name and state only, without status fields.
    EXPECT_EQ(fleet.out, "hall-2\toffline\n");
    unsetenv("VELANO_CAMERA");
    unsetenv("VELANO_VIRTUAL_PRINTER");
}

} // namespace
} // namespace velano
