// A headless visit: page notifications, waits and device outcomes from standard input,
// one line per booth effect on standard output.
#include "tool_command.h"

#include "clock.h"
#include "fleet_status.h"
#include "replay.h"
#include "text.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace velano::tool {
namespace {

// "YYYY-MM-DD HH:MM[:SS]", local time.
std::chrono::system_clock::time_point parseStart(const std::string &text)
{
    LocalTime t{0, 0, 0, 0, 0, 0};
    // A character read after the seconds makes sscanf report 7 fields, so any text trailing a full
    // time is refused; with "HH:MM" alone the count is 5 and the seconds stay at the 0 set just
    // above.
    char tail = 0;
    // sscanf counts the conversions it filled: "HH:MM" gives 5 and "HH:MM:SS" gives 6. Any other
    // count, including an early mismatch, leaves the text rejected below.
    const int fields = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                                   &t.second, &tail);
    // Each field is held only to its own bounds. The day may be anything from 1 to 31 in any
    // month, and the year is not checked here.
    if ((fields != 5 && fields != 6) || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        throw UsageError("--start wants \"YYYY-MM-DD HH:MM[:SS]\": " + text);
    // The parsed fields are taken as local time and turned into a system clock point for the
    // replay to start from.
    return fromLocal(t);
}

Registration replay({"replay",
                     "replay [--trace] [--fleet] [--start \"YYYY-MM-DD HH:MM[:SS]\"] < SCRIPT   (a headless visit; "
                     "one line per booth effect; --fleet publishes the booth's status to mqtt_broker)",
                     [](Args &args) {
                         booth::ReplayOptions options;
                         // With --trace the trace goes to standard error, so standard output keeps
                         // only the effect lines.
                         if (args.flag("--trace"))
                             options.trace = &std::cerr;
                         if (auto start = args.option("--start"))
                             options.start = parseStart(*start);
                         const bool fleet = args.flag("--fleet");
                         args.finish();
                         std::unique_ptr<booth::FleetPublisher> publisher;
                         // The publisher exists only with --fleet. A broker that is not configured
                         // is a usage error, and a failed start is a runtime error carrying the
                         // publisher's own message.
                         if (fleet) {
                             const booth::FleetSettings settings = booth::FleetSettings::read();
                             if (!settings.enabled())
                                 throw UsageError("--fleet needs mqtt_broker in config.ini");
                             publisher =
                                 std::make_unique<booth::FleetPublisher>(makeMqttClient(), settings, VELANO_VERSION);
                             if (!publisher->start())
                                 throw std::runtime_error("fleet: " + publisher->error());
                             // The callback holds the publisher by reference and offers a fresh
                             // snapshot stamped with the clock's current time each time the replay
                             // calls it with the flow.
                             options.afterItem = [&publisher](const booth::BoothFlow &flow) {
                                 publisher->offer(booth::takeFleetSnapshot(flow, ""), clock().now());
                             };
                         }
                         // The replay's last status stays on the broker: it is what a test reads.
                         struct Leave {
                             std::unique_ptr<booth::FleetPublisher> &publisher;
                             // Declared after the publisher, this guard is destroyed before it. So
                             // stop(false) runs on a live publisher on every way out of the
                             // lambda: either return, or an exception other than ReplayError.
                             // Without --fleet the pointer is null and nothing is stopped.
                             ~Leave()
                             {
                                 if (publisher)
                                     publisher->stop(false);
                             }
                         } leave{publisher};
                         try {
                             booth::runReplay(std::cin, std::cout, options);
                         } catch (const booth::ReplayError &error) {
                             // The effect lines already written are flushed before the message
                             // goes to standard error, so they come first when both streams share
                             // a terminal. Exit status 2 marks a replay error; any other exception
                             // leaves the lambda.
                             std::cout.flush();
                             std::cerr << "replay: " << error.what() << "\n";
                             return 2;
                         }
                         return 0;
                     }});

} // namespace
} // namespace velano::tool
