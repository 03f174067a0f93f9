// Built without MQTT: a client whose start fails with the reason.
#include "mqtt.h"

namespace velano {
namespace {

class NoMqtt final : public MqttClient {
public:
    bool start(const MqttOptions &) override { return false; }
    void publish(const std::string &, const std::string &, bool) override {}
    void subscribe(const std::string &, std::function<void(const MqttMessage &)>) override {}
    bool connected() const override { return false; }
    void stop() override {}
    std::string lastError() const override { return "this build has no MQTT support (VELANO_WITH_MQTT off)"; }
};

} // namespace

std::unique_ptr<MqttClient> makeMqttClient()
{
    return std::make_unique<NoMqtt>();
}

} // namespace velano
