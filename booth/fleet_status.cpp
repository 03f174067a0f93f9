/*
 * Gathers the booth's state into a snapshot, turns it into one compact JSON object and publishes
 * it retained on the booth's MQTT topic. FleetSettings::read supplies the broker, name and
 * credentials, and FleetPublisher::start connects with a retained "offline" last will. Each offer
 * then publishes only when the snapshot's state differs from the last one sent, or when a minute
 * has passed. stop publishes "offline" when asked and disconnects; until start succeeds, offer and
 * stop do nothing.
 */
#include "fleet_status.h"

#include "booth_flow.h"
#include "clock.h"
#include "counters.h"
#include "download_server.h"
#include "inifile.h"
#include "outbox.h"
#include "paths.h"
#include "reprint_queue.h"
#include "settings.h"
#include "status_messages.h"
#include "status_texts.h"
#include "status_messages.h"
#include "status_texts.h"
#include "text.h"
#include "visit_log.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>

namespace velano::booth {
namespace fs = std::filesystem;

namespace {

// Longest gap between two publications of an unchanged state; offer sends again once this much
// time has passed.
constexpr auto kRepeat = std::chrono::minutes(1);

// Falls back to "booth" when gethostname fails or yields an empty name.
std::string hostName()
{
    char name[256] = "";
    return gethostname(name, sizeof name) == 0 && name[0] ? name : "booth";
}

// Free space for the archive folder, or for the program folder while "arc" does not exist; -1 when
// statvfs fails.
long long diskFreeMb()
{
    const fs::path arc = resolvePath("arc");
    struct statvfs info {};
    if (statvfs((fs::exists(arc) ? arc : fs::path(programFolder())).c_str(), &info) != 0)
        return -1;
    // Available blocks times fragment size, whole megabytes: 2,000,000 blocks of 4096 bytes give
    // 7812 MB, rounded down.
    return static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize) / (1024 * 1024);
}

} // namespace

// Broker, booth and CA file are trimmed; user and password are taken as stored. The password is
// read only when a user is set.
FleetSettings FleetSettings::read()
{
    FleetSettings s;
    s.broker = trim(getoptionbyini("mqtt_broker", "", false));
    s.booth = trim(getoptionbyini("mqtt_booth", "", false));
    if (s.booth.empty())
        s.booth = hostName();
    s.user = getoptionbyini("mqtt_user", "", false);
    if (!s.user.empty())
        s.password = getfieldbyini("mqtt_password", "", true);
    s.caFile = trim(getoptionbyini("mqtt_cafile", "", false));
    return s;
}

// Keeps the topic to one level with no wildcards, so booth "hall/2#" gives
// "velano/hall_2_/status".
std::string FleetSettings::topic() const
{
    std::string name = booth;
    for (char &c : name)
        if (c == '/' || c == '+' || c == '#')
            c = '_';
    return "velano/" + name + "/status";
}

// diskFreeMb is left out, so a change in disk space alone waits for the next repeat.
bool FleetSnapshot::sameState(const FleetSnapshot &o) const
{
    return statusCode == o.statusCode && statusText == o.statusText && paperLeft == o.paperLeft &&
           printsToday == o.printsToday && printsTotal == o.printsTotal && printer == o.printer && camera == o.camera &&
           visits == o.visits && printed == o.printed && lastVisit == o.lastVisit && outbox == o.outbox &&
           outboxOldest == o.outboxOldest && downloadServer == o.downloadServer && reprints == o.reprints &&
           supplies == o.supplies;
}

FleetSnapshot takeFleetSnapshot(const BoothFlow &flow, const std::string &printerWords, const std::string &supplies)
{
    FleetSnapshot s;
    s.statusCode = flow.state().StatusCode;
    s.statusText = statusMessage(s.statusCode, flow.printerStateWords());
    s.paperLeft = UsageCounters().PaperLeft();
    const IniDocument config = IniFile(resolvePath("config.ini")).load();
    // The day's count only counts while its stored day is today's day number; otherwise
    // printsToday is 0. Missing keys read as 0.
    const bool today = parseInt(config.value("paperlicznik", "day").value_or("0")) == windowsDayNumber(clock().now());
    s.printsToday = today ? parseInt(config.value("paperlicznik", "countday").value_or("0")) : 0;
    s.printsTotal = parseInt(config.value("paperlicznik", "countglb").value_or("0"));
    s.printer = trim(printerWords).empty() ? "ready" : trim(printerWords);
    const int code = s.statusCode;
    // Only these three camera status codes count as a camera fault; any other code reports "ok".
    s.camera = code == CameraFailure || code == CanonFailure || code == WebCameraError ? "fault " + std::to_string(code)
                                                                                       : "ok";
    s.visits = flow.visitLog().visits();
    s.printed = flow.visitLog().printedSinceStart();
    s.lastVisit = flow.visitLog().lastEnded();
    s.diskFreeMb = diskFreeMb();
    const sharing::OutboxSummary outbox = sharing::summarize(sharing::Outbox::installed().list());
    s.outbox = outbox.count;
    // The oldest entry's seconds since the epoch become a local time stamp; with an empty outbox
    // the field stays "".
    if (outbox.count)
        s.outboxOldest = localStamp(std::chrono::system_clock::time_point(std::chrono::seconds(outbox.oldest)));
    s.downloadServer = sharing::downloadServerState();
    s.reprints = ReprintQueue::pendingInFile();
    s.supplies = supplies;
    return s;
}

std::string fleetStatusJson(const FleetSnapshot &s, const std::string &booth, const std::string &version,
                            std::chrono::system_clock::time_point now)
{
    QJsonObject o;
    auto text = [](const std::string &value) { return QString::fromStdString(value); };
    o["booth"] = text(booth);
    o["version"] = text(version);
    o["time"] = text(localStamp(now));
    o["status"] = s.statusCode;
    o["status_text"] = text(s.statusText);
    o["paper_left"] = s.paperLeft;
    o["prints_today"] = s.printsToday;
    o["prints_total"] = s.printsTotal;
    o["printer"] = text(s.printer);
    o["camera"] = text(s.camera);
    o["visits"] = s.visits;
    o["printed"] = s.printed;
    o["last_visit"] = text(s.lastVisit);
    // -1 reaches the fleet when the free space could not be read.
    o["disk_free_mb"] = static_cast<double>(s.diskFreeMb);
    o["outbox"] = s.outbox;
    o["outbox_oldest"] = text(s.outboxOldest);
    o["download_server"] = text(s.downloadServer);
    o["reprints"] = s.reprints;
    o["supplies"] = text(s.supplies);
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

FleetPublisher::FleetPublisher(std::unique_ptr<MqttClient> client, FleetSettings settings, std::string version)
    : m_client(std::move(client)), m_settings(std::move(settings)), m_version(std::move(version))
{
}

FleetPublisher::~FleetPublisher() = default;

// On either failure m_error holds the reason and m_started stays false, so later offer and stop
// calls do nothing.
bool FleetPublisher::start()
{
    MqttOptions options;
    if (!parseBrokerAddress(m_settings.broker, options)) {
        m_error = "mqtt_broker is no broker address: " + m_settings.broker;
        return false;
    }
    options.user = m_settings.user;
    options.password = m_settings.password;
    options.caFile = m_settings.caFile;
    options.clientId = "velano-" + m_settings.booth;
    // Retained, so if the booth drops off, the broker replaces its last status with "offline".
    options.will = MqttMessage{m_settings.topic(), kFleetOffline, true};
    if (!m_client->start(options)) {
        m_error = m_client->lastError();
        return false;
    }
    m_started = true;
    return true;
}

void FleetPublisher::offer(const FleetSnapshot &snapshot, std::chrono::system_clock::time_point now)
{
    if (!m_started)
        return;
    // With a same-state snapshot sent at 12:00:00, an offer at 12:00:40 is skipped, but one at
    // 12:01:00 is sent: the gap equals kRepeat and is no longer less than it.
    if (m_last && m_last->sameState(snapshot) && now - m_lastSent < kRepeat)
        return;
    m_client->publish(m_settings.topic(), fleetStatusJson(snapshot, m_settings.booth, m_version, now), true);
    m_last = snapshot;
    m_lastSent = now;
}

void FleetPublisher::stop(bool announceOffline)
{
    if (!m_started)
        return;
    // Retained, so it replaces the last status before the connection is closed.
    if (announceOffline)
        m_client->publish(m_settings.topic(), kFleetOffline, true);
    m_client->stop();
    m_started = false;
}

} // namespace velano::booth
