#pragma once

#include "mqtt.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace velano::booth {

class BoothFlow;

// The fleet settings ("options"): "mqtt_broker" ("mqtt://host:port", "mqtts://..."; empty
// leaves the booth off the fleet), "mqtt_booth" (the booth's name in the topic, default
// the host name), "mqtt_user", "mqtt_password" (stored encoded), "mqtt_cafile" (TLS).
struct FleetSettings {
    std::string broker;
    std::string booth;
    std::string user;
    std::string password;
    std::string caFile;

    static FleetSettings read();
    bool enabled() const { return !broker.empty(); }
    // "velano/<booth>/status", the name's "/", "+" and "#" made "_".
    std::string topic() const;
};

// What the fleet is told about a booth. No password and no guest's address is part of it.
struct FleetSnapshot {
    int statusCode = 0;
    std::string statusText;
    int paperLeft = 0;
    int printsToday = 0;
    int printsTotal = 0;
    std::string printer;   // the printer state words of the last look ("ready" when fine)
    std::string camera;    // "ok" or "fault N"
    int visits = 0;        // since the booth started
    int printed = 0;       // sheets given to guests since the booth started
    std::string lastVisit; // "YYYY-MM-DD HH:MM:SS" local time of the last visit's end, "" before one
    long long diskFreeMb = 0;
    int outbox = 0;             // sends waiting for the network
    std::string outboxOldest;   // "YYYY-MM-DD HH:MM:SS" local time the oldest of them failed, "" when none
    std::string downloadServer; // "off", "on <address>" or "fault: <reason>"
    int reprints = 0;           // sheets waiting to be printed again after an aborted job
    std::string supplies;       // the printer's ribbon or ink and the prints left, where it says ("" otherwise)
    // The same state for the fleet: the disk free alone changing is no news.
    bool sameState(const FleetSnapshot &other) const;
};

// The booth's state now: the flow's status and visits, the counters of "config.ini", the
// disk free under "arc", the outbox and the download server; printerWords are the idle
// watch's last words ("" when fine), supplies what the printer last said of its supplies.
FleetSnapshot takeFleetSnapshot(const BoothFlow &flow, const std::string &printerWords,
                                const std::string &supplies = "");

// The retained message: one JSON object with the booth's name, the version and the time.
std::string fleetStatusJson(const FleetSnapshot &snapshot, const std::string &booth, const std::string &version,
                            std::chrono::system_clock::time_point now);

// The last will the broker publishes for a booth that vanished, and what a booth that
// closes properly publishes itself.
inline constexpr const char *kFleetOffline = "offline";

// Publishes the booth's status retained on its topic, on change and at least every
// minute; the broker holds "offline" as its last will.
class FleetPublisher {
public:
    FleetPublisher(std::unique_ptr<MqttClient> client, FleetSettings settings, std::string version);
    ~FleetPublisher();
    // Starts connecting; false (and the reason in error()) when the settings are unusable.
    bool start();
    void offer(const FleetSnapshot &snapshot, std::chrono::system_clock::time_point now);
    // The booth closes: "offline" is published (unless announceOffline is false: a
    // replay leaves its last status standing) and the connection left cleanly.
    void stop(bool announceOffline = true);
    const std::string &error() const { return m_error; }

private:
    std::unique_ptr<MqttClient> m_client;
    FleetSettings m_settings;
    std::string m_version;
    std::string m_error;
    std::optional<FleetSnapshot> m_last;
    std::chrono::system_clock::time_point m_lastSent{};
    bool m_started = false;
};

} // namespace velano::booth
