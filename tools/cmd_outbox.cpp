// The outbox from the command line: what waits, sending it now, dropping it.
#include "tool_command.h"

#include "clock.h"
#include "outbox.h"
#include "outbox_pass.h"
#include "share_jobs.h"

#include <iostream>

namespace velano::tool {
namespace {

std::string when(std::int64_t seconds)
{
    const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
    return formatDate(t) + " " + formatTime(t);
}

// One line per entry: id, channel, state, tries, since, next try, address, photo, the
// last error; then "outbox: " + the summary.
Registration list({"outbox list", "outbox list   (the sends waiting for the network, then a summary line)",
                   [](Args &args) {
                       args.finish();
                       const auto entries = sharing::Outbox::installed().list();
                       for (const sharing::OutboxEntry &e : entries)
                           std::cout << e.id << " " << sharing::channelName(e.channel) << " "
                                     << sharing::stateName(e.state) << " tries " << e.attempts << " since "
                                     << when(e.created) << " next " << when(e.nextAttempt) << " to " << e.address
                                     << " photo " << e.photo << " error " << e.lastError << "\n";
                       std::cout << "outbox: " << sharing::describe(sharing::summarize(entries)) << "\n";
                       return 0;
                   }});

// Without an id: every waiting send now, whatever its wait. With one: that send, also
// when it is unsure (the operator has checked that it did not arrive).
Registration retry({"outbox retry", "outbox retry [ID]   (sends now; prints what happened to each send)",
                    [](Args &args) {
                        sharing::PassChoice choice;
                        choice.ignoreWaits = true;
                        choice.onlyId = args.takeOptional().value_or("");
                        args.finish();
                        const sharing::Outbox outbox = sharing::Outbox::installed();
                        if (!choice.onlyId.empty() && !outbox.find(choice.onlyId))
                            throw UsageError("no outbox entry " + choice.onlyId);
                        const sharing::PassResult result =
                            sharing::runOutboxPass(outbox, sharing::OutboxSettings::read(), choice, clock().now());
                        for (const std::string &line : result.lines)
                            std::cout << line << "\n";
                        std::cout << "outbox: " << sharing::describe(sharing::summarize(outbox.list())) << "\n";
                        return 0;
                    }});

Registration drop({"outbox drop", "outbox drop ID|all   (removes sends from the outbox; the photos stay in arc)",
                   [](Args &args) {
                       const std::string id = args.take("ID");
                       args.finish();
                       const sharing::Outbox outbox = sharing::Outbox::installed();
                       int dropped = 0;
                       for (const sharing::OutboxEntry &e : outbox.list())
                           if ((id == "all" || e.id == id) && outbox.remove(e.id))
                               ++dropped;
                       if (!dropped && id != "all")
                           throw UsageError("no outbox entry " + id);
                       std::cout << "dropped " << dropped << "\n";
                       return 0;
                   }});

} // namespace
} // namespace velano::tool
