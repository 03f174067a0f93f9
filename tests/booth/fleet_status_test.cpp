// The fleet publisher: retained status on change and every minute, the last will, the
// address forms of a broker, nothing secret in the message.
#include "fleet_status.h"

#include "fakes/fake_mqtt.h"

#include <gtest/gtest.h>

namespace velano::booth {
namespace {
using namespace std::chrono_literals;
using Record = velano::testing::FakeMqttClient::Record;

// The booth name contains a slash that the topic turns into an underscore. The password is set so
// the tests can check that it never shows up in a payload.
FleetSettings settings()
{
    FleetSettings s;
    s.broker = "mqtts://broker.example:8883";
    s.booth = "hall/2";
    s.user = "fleet";
    s.password = "s3cret";
    return s;
}

TEST(FleetPublisher, RetainedOnChangeAndEveryMinuteWithTheLastWill)
{
    Record record;
    FleetPublisher publisher(std::make_unique<velano::testing::FakeMqttClient>(record), settings(), "1.0");
    ASSERT_TRUE(publisher.start());
    EXPECT_EQ(record.options.host, "broker.example");
    EXPECT_TRUE(record.options.tls);
    ASSERT_TRUE(record.options.will);
    EXPECT_EQ(record.options.will->topic, "velano/hall_2/status");
    EXPECT_EQ(record.options.will->payload, "offline");
    EXPECT_TRUE(record.options.will->retained);

    // A fixed point 1000 hours after the epoch makes every timestamp deterministic.
    const auto t0 = std::chrono::system_clock::time_point{} + 1000h;
    FleetSnapshot s;
    s.paperLeft = 10;
    publisher.offer(s, t0);
    s.diskFreeMb = 5; // disk space alone is no news
    publisher.offer(s, t0 + 5s);
    // The disk-only change at +5 s published nothing, so only the first offer produced a message.
    ASSERT_EQ(record.published.size(), 1u);
    EXPECT_TRUE(record.published[0].retained);
    EXPECT_EQ(record.published[0].topic, "velano/hall_2/status");
    EXPECT_NE(record.published[0].payload.find("\"paper_left\":10"), std::string::npos);
    EXPECT_EQ(record.published[0].payload.find("s3cret"), std::string::npos);

    s.paperLeft = 9;
    publisher.offer(s, t0 + 10s);
    // +69 s is 59 s after the publish at +10 s and nothing changed, so nothing is sent.
    publisher.offer(s, t0 + 69s);
    EXPECT_EQ(record.published.size(), 2u);
    publisher.offer(s, t0 + 71s); // a minute after the last one
    EXPECT_EQ(record.published.size(), 3u);

    // Stopping publishes the offline payload itself and stops the client.
    publisher.stop();
    EXPECT_EQ(record.published.back().payload, "offline");
    EXPECT_TRUE(record.stopped);
}

// Each of the four offers changes a newsworthy field, so each one publishes: the server state,
// then the outbox, then the server fault, then reprints together with supplies.
TEST(FleetPublisher, OutboxDownloadServerAndReprintChangesAreNews)
{
    Record record;
    FleetPublisher publisher(std::make_unique<velano::testing::FakeMqttClient>(record), settings(), "1.0");
    ASSERT_TRUE(publisher.start());
    const auto t0 = std::chrono::system_clock::time_point{} + 1000h;
    FleetSnapshot s;
    s.downloadServer = "on http://10.42.0.1:8080";
    publisher.offer(s, t0);
    s.outbox = 2;
    s.outboxOldest = "2026-12-14 06:40:00";
    publisher.offer(s, t0 + 5s);
    s.downloadServer = "fault: cannot listen on 0.0.0.0:8080";
    publisher.offer(s, t0 + 10s);
    s.reprints = 1;
    s.supplies = "Ribbon 8%, paper 412 left";
    publisher.offer(s, t0 + 15s);
    ASSERT_EQ(record.published.size(), 4u);
    EXPECT_NE(record.published[3].payload.find("\"supplies\":\"Ribbon 8%, paper 412 left\""), std::string::npos);
    // The third message still reports the reprint count as 0, since that field changed only in the
    // fourth offer.
    EXPECT_NE(record.published[2].payload.find("\"reprints\":0"), std::string::npos);
    EXPECT_NE(record.published[3].payload.find("\"reprints\":1"), std::string::npos);
    EXPECT_NE(record.published[0].payload.find("\"download_server\":\"on http://10.42.0.1:8080\""), std::string::npos);
    EXPECT_NE(record.published[0].payload.find("\"outbox\":0"), std::string::npos);
    EXPECT_NE(record.published[1].payload.find("\"outbox\":2"), std::string::npos);
    EXPECT_NE(record.published[1].payload.find("\"outbox_oldest\":\"2026-12-14 06:40:00\""), std::string::npos);
    EXPECT_NE(record.published[2].payload.find("\"download_server\":\"fault: "), std::string::npos);
}

// An http scheme is rejected before the client starts, and the error quotes the rejected address.
TEST(FleetPublisher, UnusableBrokerAddressIsReported)
{
    Record record;
    FleetSettings bad = settings();
    bad.broker = "http://broker.example";
    FleetPublisher publisher(std::make_unique<velano::testing::FakeMqttClient>(record), bad, "1.0");
    EXPECT_FALSE(publisher.start());
    EXPECT_NE(publisher.error().find("http://broker.example"), std::string::npos);
    EXPECT_FALSE(record.started);
}

// host, port and tls are checked only when ok is true.
struct AddressCase {
    const char *address;
    bool ok;
    const char *host;
    int port;
    bool tls;
};

class BrokerAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BrokerAddress, Parsed)
{
    const AddressCase &c = GetParam();
    MqttOptions options;
    ASSERT_EQ(parseBrokerAddress(c.address, options), c.ok);
    if (!c.ok)
        return;
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.port, c.port);
    EXPECT_EQ(options.tls, c.tls);
}

// Without a port, plain mqtt defaults to 1883 and mqtts to 8883. A bare host with a port means
// plain TCP, and the scheme is matched regardless of case, with a trailing slash allowed. The
// rejected forms are the ws scheme, a non-numeric port, an empty host and a port above 65535.
INSTANTIATE_TEST_SUITE_P(Forms, BrokerAddress,
                         ::testing::Values(AddressCase{"mqtt://10.0.0.5", true, "10.0.0.5", 1883, false},
                                           AddressCase{"mqtts://broker.example", true, "broker.example", 8883, true},
                                           AddressCase{"broker.example:1884", true, "broker.example", 1884, false},
                                           AddressCase{"MQTT://b:1/", true, "b", 1, false},
                                           AddressCase{"ws://b", false, "", 0, false},
                                           AddressCase{"mqtt://b:port", false, "", 0, false},
                                           AddressCase{"mqtt://:1883", false, "", 0, false},
                                           AddressCase{"mqtt://b:70000", false, "", 0, false}));

} // namespace
} // namespace velano::booth
