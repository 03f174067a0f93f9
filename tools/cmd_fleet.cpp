// velano-tool fleet: the booths that report to a broker, one line each.
#include "tool_command.h"

#include "fleet_status.h"
#include "mqtt.h"
#include "text.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

namespace velano::tool {
namespace {

// "velano/<booth>/status" -> "<booth>"
std::string boothOf(const std::string &topic)
{
    // Takes the text between the first and the last slash, so "velano/b1/status" gives first 6,
    // last 9 and substr(7, 2) = "b1". A topic with no slash, or with only one, is returned whole.
    const size_t first = topic.find('/');
    const size_t last = topic.rfind('/');
    return first == std::string::npos || last <= first ? topic : topic.substr(first + 1, last - first - 1);
}

// BOOTH<TAB>online<TAB>STATUS text<TAB>paper N<TAB>prints today N total N<TAB>printer ...<TAB>camera ...
// <TAB>visits N printed N<TAB>last visit ...; or BOOTH<TAB>offline.
std::string boothLine(const std::string &booth, const std::string &payload)
{
    // Only a payload that exactly equals the offline marker counts as offline; anything else is
    // parsed as JSON.
    if (payload == booth::kFleetOffline)
        return booth + "\toffline";
    // Invalid JSON, a non-object and an empty object all give an empty QJsonObject here, and each
    // of them prints "unreadable status".
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
    if (o.isEmpty())
        return booth + "\tunreadable status";
    // A missing key gives an empty string or 0, so a partial status still prints every column.
    auto text = [&](const char *key) { return o.value(key).toString().toStdString(); };
    auto number = [&](const char *key) { return std::to_string(o.value(key).toInteger()); };
    const std::string lastVisit = text("last_visit");
    return booth + "\tonline\tstatus " + number("status") +
           (text("status_text").empty() ? "" : " " + text("status_text")) + "\tpaper " + number("paper_left") +
           "\tprints today " + number("prints_today") + " total " + number("prints_total") + "\tprinter " +
           text("printer") + "\tcamera " + text("camera") + "\tvisits " + number("visits") + " printed " +
           number("printed") + "\tlast visit " + (lastVisit.empty() ? "none" : lastVisit) + "\tat " + text("time") +
           "\tversion " + text("version");
}

Registration
    fleet({"fleet", "fleet [--broker URL] [--wait MS]   (one line per booth on the broker; default mqtt_broker)",
           [](Args &args) {
               const std::optional<std::string> brokerArg = args.option("--broker");
               const std::string waitText = args.option("--wait").value_or("2000");
               args.finish();
               // The fallback of -1 makes text that is not a number fail the same check as zero or
               // a negative wait; without --wait the default is 2000 ms.
               const int waitMs = parseInt(waitText, -1);
               if (waitMs <= 0)
                   throw UsageError("--wait wants milliseconds: " + waitText);
               booth::FleetSettings settings = booth::FleetSettings::read();
               // --broker takes precedence over the saved broker; the login, CA file and password
               // always come from the settings.
               const std::string broker = brokerArg.value_or(settings.broker);
               if (broker.empty())
                   throw UsageError("no broker: pass --broker URL or set mqtt_broker");
               MqttOptions options;
               if (!parseBrokerAddress(broker, options))
                   throw UsageError("not a broker address: " + broker);
               options.user = settings.user;
               options.password = settings.password;
               options.caFile = settings.caFile;
               // The process id keeps two runs at the same time from presenting the same client id
               // to the broker.
               options.clientId = "velano-fleet-" + std::to_string(getpid());

               std::mutex mutex;
               std::map<std::string, std::string> booths;
               const std::unique_ptr<MqttClient> client = makeMqttClient();
               // The subscription is made before start so that retained states delivered at
               // connect are caught. The map is keyed by booth, so a later message replaces an
               // earlier one, and the mutex guards it against the final read below.
               client->subscribe("velano/+/status", [&](const MqttMessage &message) {
                   std::lock_guard lock(mutex);
                   booths[boothOf(message.topic)] = message.payload;
               });
               if (!client->start(options))
                   throw std::runtime_error("fleet: " + client->lastError());
               // Retained states arrive right after the subscription; the wait also catches news.
               const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
               // There is no early exit: the command always waits the full period, polling every
               // 50 ms.
               while (std::chrono::steady_clock::now() < deadline)
                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
               // The connection state and the last error are read before stop, which may change
               // them.
               const bool connected = client->connected();
               const std::string error = client->lastError();
               client->stop();
               if (!connected) {
                   std::cerr << "fleet: no connection to " << broker << (error.empty() ? "" : ": " + error) << "\n";
                   return 1;
               }
               // The map keeps its keys sorted, so the booths print in name order.
               std::lock_guard lock(mutex);
               for (const auto &[booth, payload] : booths)
                   std::cout << boothLine(booth, payload) << "\n";
               return 0;
           }});

} // namespace
} // namespace velano::tool
