/*
 * Keeps failed sends for later retries: one ".send" text file of "key=value" lines per entry in
 * the outbox folder. Outbox::add names and writes a new entry, write rewrites one atomically, and
 * find and list parse them back with parseEntry. OutboxSettings gives the retry spacing from the
 * ini values, and summarize and describe turn a list into a status line. Every file name goes
 * through fileOf, which accepts only ids made of lower-case hex digits and dashes.
 */
#include "outbox.h"

#include "atomic_file.h"
#include "clock.h"
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "share_jobs.h"
#include "text.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <map>

namespace velano::sharing {
namespace fs = std::filesystem;
namespace {

constexpr const char *kSuffix = ".send";

std::int64_t secondsOf(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// One line per value: a line break inside one (a server's error text) becomes a blank.
std::string oneLine(std::string text)
{
    // Both CR and LF become blanks, so a value can never start a new key line.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

OutboxEntry::State stateFromName(const std::string &name)
{
    if (name == "waiting")
        return OutboxEntry::State::Waiting;
    if (name == "sending")
        return OutboxEntry::State::Sending;
    if (name == "unsure")
        return OutboxEntry::State::Unsure;
    // An unknown state makes the whole entry unreadable; list logs such an entry and skips it.
    throw std::runtime_error("unknown state \"" + name + "\"");
}

std::string relativeToProgram(const std::string &photoFile)
{
    const std::string home = programFolder();
    // The program folder is only stripped as a leading prefix; paths elsewhere stay as they are.
    // photoPath turns the stored text back into a full path.
    if (photoFile.rfind(home, 0) == 0)
        return photoFile.substr(home.size());
    return photoFile;
}

} // namespace

OutboxSettings OutboxSettings::read()
{
    OutboxSettings s;
    // Only the exact text "1" enables the outbox.
    s.enabled = getfieldbyini("outbox", "1") == "1";
    // Each value falls back to its default when it cannot be parsed, and anything below 1 is
    // raised to 1.
    s.firstWait = std::chrono::seconds(std::max(1, parseInt(getfieldbyini("outbox_wait_s", "30"), 30)));
    s.maxWait = std::chrono::seconds(std::max(1, parseInt(getfieldbyini("outbox_maxwait_s", "900"), 900)));
    s.maxAge = std::chrono::hours(std::max(1, parseInt(getfieldbyini("outbox_hours", "72"), 72)));
    return s;
}

std::chrono::seconds OutboxSettings::passInterval() const
{
    // The outbox is checked at the first wait, but never less often than every 15 seconds: a first
    // wait of 30 gives 15, and 5 gives 5.
    return std::clamp(firstWait, std::chrono::seconds(1), std::chrono::seconds(15));
}

std::chrono::seconds OutboxSettings::waitAfter(int attempts) const
{
    std::chrono::seconds wait = firstWait;
    // The wait doubles per earlier attempt and stops growing once it reaches maxWait, so it cannot
    // overflow. With 30 and 900: attempt 1 gives 30, 2 gives 60, 5 gives 480, and 6 reaches 960
    // and is capped at 900.
    for (int i = 1; i < attempts && wait < maxWait; ++i)
        wait *= 2;
    return std::min(wait, maxWait);
}

const char *stateName(OutboxEntry::State state)
{
    switch (state) {
    case OutboxEntry::State::Waiting:
        return "waiting";
    case OutboxEntry::State::Sending:
        return "sending";
    case OutboxEntry::State::Unsure:
        return "unsure";
    }
    // Only reached for a value outside the three states.
    return "?";
}

std::optional<ShareChannel> channelFromName(const std::string &name)
{
    for (const ShareChannel c : {ShareChannel::Email, ShareChannel::Sms, ShareChannel::Www})
        if (name == channelName(c))
            return c;
    return std::nullopt;
}

std::string entryText(const OutboxEntry &e)
{
    std::string t;
    t += "channel=" + std::string(channelName(e.channel)) + "\n";
    // Free-text values go through oneLine so the line-based file stays parseable.
    t += "photo=" + oneLine(e.photo) + "\n";
    t += "address=" + oneLine(e.address) + "\n";
    t += std::string("gallery=") + (e.viaGallery ? "1" : "0") + "\n";
    t += "attempts=" + std::to_string(e.attempts) + "\n";
    t += "created=" + std::to_string(e.created) + "\n";
    t += "next=" + std::to_string(e.nextAttempt) + "\n";
    t += "state=" + std::string(stateName(e.state)) + "\n";
    t += "error=" + oneLine(e.lastError) + "\n";
    return t;
}

OutboxEntry parseEntry(const std::string &id, const std::string &text)
{
    std::map<std::string, std::string> values;
    for (const std::string &line : splitLines(text)) {
        const size_t eq = line.find('=');
        // Lines are split at the first '=', and a later duplicate key overwrites an earlier one.
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // "gallery" and "error" are optional; every other key is required.
    for (const char *key : {"channel", "photo", "address", "attempts", "created", "next", "state"})
        if (!values.count(key))
            throw std::runtime_error("outbox entry " + id + " lacks \"" + key + "\"");
    const auto channel = channelFromName(values["channel"]);
    if (!channel)
        throw std::runtime_error("outbox entry " + id + " has an unknown channel");
    OutboxEntry e;
    e.id = id;
    e.channel = *channel;
    e.photo = values["photo"];
    e.address = values["address"];
    // A missing gallery key gives "" and so counts as true; only an explicit "0" turns it off.
    e.viaGallery = values["gallery"] != "0";
    e.attempts = parseInt(values["attempts"], 0);
    // std::stoll throws on text that is not a number, so list logs and skips such an entry.
    e.created = std::stoll(values["created"]);
    e.nextAttempt = std::stoll(values["next"]);
    e.state = stateFromName(values["state"]);
    e.lastError = values["error"];
    return e;
}

Outbox::Outbox(fs::path folder) : m_folder(std::move(folder)) {}

Outbox Outbox::installed()
{
    return Outbox(resolvePath("outbox"));
}

fs::path Outbox::fileOf(const std::string &id) const
{
    // Ids come from the operator's command line too: only names this outbox makes.
    if (id.empty() || id.find_first_not_of("0123456789abcdef-") != std::string::npos)
        throw std::invalid_argument("no outbox entry \"" + id + "\"");
    return m_folder / (id + kSuffix);
}

OutboxEntry Outbox::add(ShareChannel channel, const std::string &photoFile, const std::string &address,
                        const std::string &error, std::chrono::system_clock::time_point now,
                        const OutboxSettings &settings, bool viaGallery) const
{
    ensureFolder(m_folder);
    char random[20];
    // The 32-bit random value gives eight hex digits, so two entries made in the same stamp still
    // get different ids.
    std::snprintf(random, sizeof random, "%08x", QRandomGenerator::global()->generate());
    OutboxEntry e;
    e.id = formatStamp(now) + "-" + random;
    e.channel = channel;
    e.photo = relativeToProgram(photoFile);
    e.address = address;
    e.viaGallery = viaGallery;
    // The entry records the try that already failed, so it starts at 1, and the next try is due
    // firstWait seconds later.
    e.attempts = 1;
    e.created = secondsOf(now);
    e.nextAttempt = e.created + settings.waitAfter(1).count();
    e.lastError = error;
    write(e);
    return e;
}

void Outbox::write(const OutboxEntry &entry) const
{
    writeFileAtomically(fileOf(entry.id), entryText(entry));
}

bool Outbox::remove(const std::string &id) const
{
    std::error_code ec;
    // This returns false when the file was missing or could not be removed. An invalid id throws
    // from fileOf first.
    return fs::remove(fileOf(id), ec);
}

std::optional<OutboxEntry> Outbox::find(const std::string &id) const
{
    const fs::path file = fileOf(id);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return std::nullopt;
    return parseEntry(id, readFileBytes(file));
}

std::vector<OutboxEntry> Outbox::list() const
{
    std::vector<OutboxEntry> entries;
    std::error_code ec;
    // Any directory error, such as a missing folder, ends the loop quietly, and the list comes
    // back with what was read so far.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path &file = it->path();
        if (file.extension() != kSuffix)
            continue;
        try {
            entries.push_back(parseEntry(file.stem().string(), readFileBytes(file)));
        } catch (const std::exception &e) {
            AddLog(std::string("outbox: ") + e.what(), true);
        }
    }
    // Entries are sorted by creation second, with the id breaking ties, so the order is the same
    // on every call.
    std::sort(entries.begin(), entries.end(), [](const OutboxEntry &a, const OutboxEntry &b) {
        return std::tie(a.created, a.id) < std::tie(b.created, b.id);
    });
    return entries;
}

fs::path Outbox::photoPath(const OutboxEntry &entry) const
{
    // A path starting with '/' was outside the program folder when added and is used as stored.
    if (!entry.photo.empty() && entry.photo[0] == '/')
        return entry.photo;
    return resolvePath(entry.photo);
}

OutboxSummary summarize(const std::vector<OutboxEntry> &entries)
{
    OutboxSummary s;
    for (const OutboxEntry &e : entries) {
        ++s.count;
        if (e.state == OutboxEntry::State::Unsure)
            ++s.unsure;
        // An oldest value of 0 means none has been set yet.
        if (!s.oldest || e.created < s.oldest)
            s.oldest = e.created;
    }
    return s;
}

std::string describe(const OutboxSummary &s)
{
    if (!s.count)
        return "empty";
    const auto oldest = std::chrono::system_clock::time_point(std::chrono::seconds(s.oldest));
    // For example 3 entries with one unsure give "3 sends (1 unsure), oldest since " followed by
    // the date and time.
    std::string text = std::to_string(s.count) + (s.count == 1 ? " send" : " sends");
    if (s.unsure)
        text += " (" + std::to_string(s.unsure) + " unsure)";
    return text + ", oldest since " + formatDate(oldest) + " " + formatTime(oldest);
}

} // namespace velano::sharing
