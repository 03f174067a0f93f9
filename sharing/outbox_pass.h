#pragma once

#include "outbox.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velano::sharing {

// Which entries a pass tries: those whose wait is over (the booth's background pass), all
// waiting ones now (the operator's "retry"), or one named entry, unsure ones included.
struct PassChoice {
    bool ignoreWaits = false;
    std::string onlyId; // "" = all
};

// What a pass did, one line per entry it touched ("sent", "refused", "expired", "again",
// "unsure"), for the log and the operator.
struct PassResult {
    std::vector<std::string> lines;
    int sent = 0;
};

// One pass over the outbox under its lock: an entry left "sending" by a process that
// died becomes unsure; an entry older than the age limit is dropped; each chosen entry is
// marked "sending" (written before the first byte goes out), sent, then removed when it
// went out or was refused, or put back to wait longer. Blocks for the network: call it
// off the UI thread. Every line also goes to the booth's log.
PassResult runOutboxPass(const Outbox &outbox, const OutboxSettings &settings, const PassChoice &choice,
                         std::chrono::system_clock::time_point now);

} // namespace velano::sharing
