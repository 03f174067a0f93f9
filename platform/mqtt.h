#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velano {

struct MqttMessage {
    std::string topic;
    std::string payload;
    bool retained = false;
};

// Where and how to reach a broker.
struct MqttOptions {
    std::string host;
    int port = 1883;
    bool tls = false;   // "mqtts://": the broker's certificate is checked
    std::string caFile; // TLS: a CA file; empty uses the system's certificates
    std::string user;   // empty: no login
    std::string password;
    std::string clientId;
    int keepAliveSeconds = 30;
    std::optional<MqttMessage> will; // published by the broker when the client vanishes
};

// "mqtt://host[:port]", "mqtts://host[:port]" or "host[:port]" into the host, port and
// TLS fields of options; false when the address cannot be one.
bool parseBrokerAddress(const std::string &address, MqttOptions &options);

// An MQTT client that keeps its connection by itself: it connects in the background,
// reconnects after a loss, and delivers messages of its subscriptions on its own thread
// (the handler must not block and must not throw).
class MqttClient {
public:
    virtual ~MqttClient() = default;
    // Starts connecting; false (and lastError) when the options are unusable.
    virtual bool start(const MqttOptions &options) = 0;
    // At least once; a message published while disconnected goes out after the connect.
    virtual void publish(const std::string &topic, const std::string &payload, bool retain) = 0;
    virtual void subscribe(const std::string &pattern, std::function<void(const MqttMessage &)> handler) = 0;
    virtual bool connected() const = 0;
    // Leaves the broker cleanly (no last will) after what was published went out.
    virtual void stop() = 0;
    virtual std::string lastError() const = 0;
};

// The libmosquitto client; without MQTT support built in, one whose start() fails.
std::unique_ptr<MqttClient> makeMqttClient();

} // namespace velano
