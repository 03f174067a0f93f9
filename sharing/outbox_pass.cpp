/*
 * Runs one retry pass over the outbox under the folder's lock. Leftover "sending" entries become
 * unsure, and entries past the age limit are dropped. Each chosen entry is written as "sending",
 * handed to runShare, and then removed or written back to wait. Every step is recorded through
 * note.
 */
#include "outbox_pass.h"

#include "atomic_file.h"
#include "http_client.h"
#include "log.h"
#include "paths.h"
#include "share_jobs.h"

namespace velano::sharing {
namespace {

std::int64_t secondsOf(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

void note(PassResult &result, const OutboxEntry &e, const std::string &what)
{
    // The line goes into the result before the log, so the operator still sees it when AddLog
    // throws.
    const std::string line = "outbox " + what + ": " + e.id + " " + channelName(e.channel) + " " + e.address;
    result.lines.push_back(line);
    try {
        AddLog(line, true);
    } catch (const std::exception &) {
        // A full log folder does not stop the outbox.
    }
}

} // namespace

PassResult runOutboxPass(const Outbox &outbox, const OutboxSettings &settings, const PassChoice &choice,
                         std::chrono::system_clock::time_point now)
{
    PassResult result;
    // The pass's requests go through a client of its own: a guest's live send never
    // waits behind a background retry.
    const HttpClient::ThreadClient ownClient;
    ensureFolder(outbox.folder());
    // One pass at a time across the booth and the tool: an entry found "sending" under
    // the lock belongs to a process that is gone.
    const FileLock lock(outbox.folder() / "outbox");
    const std::int64_t nowSeconds = secondsOf(now);
    const std::int64_t maxAge = std::chrono::duration_cast<std::chrono::seconds>(settings.maxAge).count();
    for (OutboxEntry e : outbox.list()) {
        // This applies to every entry, chosen or not, and is written at once, before the choice
        // below is checked.
        if (e.state == OutboxEntry::State::Sending) {
            e.state = OutboxEntry::State::Unsure;
            e.lastError = "cut off while sending; the server may have taken it";
            outbox.write(e);
            note(result, e, "unsure");
        }
        // A named entry bypasses the age limit, the unsure rule and the wait; while onlyId is set,
        // every other entry is skipped.
        const bool named = !choice.onlyId.empty() && e.id == choice.onlyId;
        if (!choice.onlyId.empty() && !named)
            continue;
        // With the default 72 h, maxAge is 259200 s: an entry created 259201 s before now is
        // removed untried. This comes before the unsure check, so unsure entries expire too.
        if (nowSeconds - e.created > maxAge && !named) {
            outbox.remove(e.id);
            note(result, e, "expired");
            continue;
        }
        if (e.state == OutboxEntry::State::Unsure && !named)
            continue;
        if (e.nextAttempt > nowSeconds && !choice.ignoreWaits && !named)
            continue;

        // Written before runShare with the try already counted: a process that dies mid-send
        // leaves "sending", which the next pass turns unsure instead of sending twice.
        e.state = OutboxEntry::State::Sending;
        ++e.attempts;
        outbox.write(e);

        ShareRequest request;
        request.channel = e.channel;
        request.photoFile = outbox.photoPath(e).string();
        request.address = e.address;
        request.viaGallery = e.viaGallery;
        const ShareOutcome outcome = runShare(request);
        if (outcome.result == 0) {
            outbox.remove(e.id);
            ++result.sent;
            note(result, e, "sent");
        } else if (outcome.report.failure != SendFailure::MayPassLater) {
            outbox.remove(e.id);
            note(result, e, "refused (" + outcome.report.failureText + ")");
        } else {
            e.state = OutboxEntry::State::Waiting;
            // attempts is already raised, so the first failure uses waitAfter(1), counted from the
            // pass's now.
            e.nextAttempt = secondsOf(now) + settings.waitAfter(e.attempts).count();
            e.lastError = outcome.report.failureText;
            outbox.write(e);
            note(result, e, "again later");
        }
    }
    return result;
}

} // namespace velano::sharing
