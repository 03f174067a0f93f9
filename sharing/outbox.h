#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velano::sharing {

enum class ShareChannel;

// How the outbox behaves, read once from "options": "outbox" ("1": a send that could not
// reach its server waits in the outbox), "outbox_wait_s" (the first wait, 30 s, doubled
// after each failed try), "outbox_maxwait_s" (the longest wait, 15 min) and
// "outbox_hours" (how long a send is tried at all, 72 h).
struct OutboxSettings {
    bool enabled = true;
    std::chrono::seconds firstWait{30};
    std::chrono::seconds maxWait{900};
    std::chrono::hours maxAge{72};

    static OutboxSettings read();
    // The wait after the given number of failed tries (1 = after the first).
    std::chrono::seconds waitAfter(int attempts) const;
    // How often the booth looks for sends whose wait is over: every first wait, at most
    // every 15 s.
    std::chrono::seconds passInterval() const;
};

// One send waiting for the network, one small text file per send in "outbox/" beside
// "arc/", written whole and renamed into place. It holds what the send needs and no
// secret: the photo's archive path, the channel, the guest's address, the tries and the
// last error. Passwords stay in the settings.
struct OutboxEntry {
    // Waiting: tried again when its time comes. Sending: a try is under way (found so by
    // a later pass, the process doing it died mid-send: the server may have taken it).
    // Unsure: such a send, kept for the operator and never tried again on its own, so
    // nothing is sent twice.
    enum class State { Waiting, Sending, Unsure };

    std::string id; // the file name without ".send"
    ShareChannel channel{};
    std::string photo; // relative to the program folder when inside it ("arc/Img..._print.jpg")
    std::string address;
    bool viaGallery = true; // e-mail: the link through the gallery; off: the photo attached
    int attempts = 0;
    std::int64_t created = 0;     // seconds since 1970 (UTC)
    std::int64_t nextAttempt = 0; // seconds since 1970 (UTC)
    State state = State::Waiting;
    std::string lastError;
};

const char *stateName(OutboxEntry::State state); // "waiting", "sending", "unsure"
std::optional<ShareChannel> channelFromName(const std::string &name);

// The entry files of one folder. Adding needs no lock (each entry is a new file); the
// retry pass and the operator's commands change entries under the folder's lock.
class Outbox {
public:
    explicit Outbox(std::filesystem::path folder);
    // The installation's outbox: "outbox" in the program folder.
    static Outbox installed();

    const std::filesystem::path &folder() const { return m_folder; }

    // A new entry for a send that failed now; returns it as written.
    OutboxEntry add(ShareChannel channel, const std::string &photoFile, const std::string &address,
                    const std::string &error, std::chrono::system_clock::time_point now, const OutboxSettings &settings,
                    bool viaGallery = true) const;
    // All entries, oldest first. Files that cannot be read are skipped (and logged).
    std::vector<OutboxEntry> list() const;
    std::optional<OutboxEntry> find(const std::string &id) const;
    void write(const OutboxEntry &entry) const;
    bool remove(const std::string &id) const;
    // The photo's full path.
    std::filesystem::path photoPath(const OutboxEntry &entry) const;

private:
    std::filesystem::path fileOf(const std::string &id) const;

    std::filesystem::path m_folder;
};

// "outbox 2 waiting, oldest since 14.12.2026 06:40:12" or "outbox empty".
struct OutboxSummary {
    int count = 0;
    int unsure = 0;
    std::int64_t oldest = 0; // seconds since 1970; 0 when empty
};
OutboxSummary summarize(const std::vector<OutboxEntry> &entries);
std::string describe(const OutboxSummary &summary);

// The text of an entry file and back (throws std::runtime_error for a broken one).
std::string entryText(const OutboxEntry &entry);
OutboxEntry parseEntry(const std::string &id, const std::string &text);

} // namespace velano::sharing
