#pragma once

#include "mqtt.h"

#include <vector>

namespace velano::testing {

// An MQTT client that records what it is asked to do.
class FakeMqttClient final : public MqttClient {
public:
    struct Record {
        MqttOptions options;
        std::vector<MqttMessage> published;
        bool started = false;
        bool stopped = false;
    };
    // The record is held by reference and must outlive the client.
    explicit FakeMqttClient(Record &record) : m_record(record) {}

    bool start(const MqttOptions &options) override
    {
        m_record.options = options;
        m_record.started = true;
        return true;
    }
    void publish(const std::string &topic, const std::string &payload, bool retain) override
    {
        m_record.published.push_back({topic, payload, retain});
    }
    void subscribe(const std::string &, std::function<void(const MqttMessage &)>) override {}
    bool connected() const override { return m_record.started && !m_record.stopped; }
    void stop() override { m_record.stopped = true; }
    std::string lastError() const override { return {}; }

private:
    Record &m_record;
};

} // namespace velano::testing
