/*
 * Reads, edits and writes INI settings files while keeping every line the document does not touch
 * byte for byte, endings included. IniDocument keeps the file as lines with their own endings;
 * look-ups match section and key names without regard to ASCII case and always take the first
 * match. IniFile keeps one parsed document per path in a process-wide cache, checked against the
 * file's stat identity, so repeated reads skip the parse. update() takes the file's lock, parses
 * the file afresh, applies a change and saves it atomically. Files are stored in CP1250 and held
 * as UTF-8 in memory.
 */
#include "inifile.h"

#include "atomic_file.h"
#include "log.h"
#include "text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_set>

namespace velano {
namespace fs = std::filesystem;

// Splits on LF and records each line's ending so text() gives back the same bytes: "a\r\nb"
// becomes {"a", "\r\n"} and {"b", ""}. A trailing LF adds no empty last line, because the loop
// stops once start reaches the end.
IniDocument::IniDocument(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        Line line;
        if (end == std::string_view::npos) {
            line.content = std::string(text.substr(start));
            start = text.size();
        } else {
            line.content = std::string(text.substr(start, end - start));
            line.ending = "\n";
            start = end + 1;
        }
        if (!line.content.empty() && line.content.back() == '\r') {
            line.content.pop_back();
            line.ending = line.ending.empty() ? "\r" : "\r\n";
        }
        m_lines.push_back(std::move(line));
    }
}

namespace {

// The look-ups below run over every line on every read of a setting: they compare views
// of the lines instead of making trimmed or lower-case copies of each.
std::string_view trimmedView(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }; // as trim() has it
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameNoCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace

// A line starting with ';' is a comment and "[name" without ']' is Other. For Section or Key the
// trimmed name is written to *name; for Other, *name is left as it was.
IniDocument::Kind IniDocument::kindOf(const std::string &content, std::string *name)
{
    const std::string_view t = trimmedView(content);
    if (t.empty() || t[0] == ';')
        return Kind::Other;
    if (t[0] == '[') {
        const size_t close = t.find(']');
        if (close == std::string_view::npos)
            return Kind::Other;
        *name = trimmedView(t.substr(1, close - 1));
        return Kind::Section;
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return Kind::Other;
    *name = trimmedView(t.substr(0, eq));
    return Kind::Key;
}

// The range runs from the line after the first matching header up to the next header or the end,
// so for "[A]", "x=1", "[B]" section A gives (1, 2). A repeated section later in the file is never
// searched.
std::optional<std::pair<size_t, size_t>> IniDocument::sectionRange(std::string_view section) const
{
    std::string name;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (kindOf(m_lines[i].content, &name) != Kind::Section || !sameNoCase(name, section))
            continue;
        size_t end = i + 1;
        while (end < m_lines.size() && kindOf(m_lines[end].content, &name) != Kind::Section)
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<size_t> IniDocument::keyLine(std::string_view section, std::string_view key) const
{
    const auto range = sectionRange(section);
    if (!range)
        return std::nullopt;
    std::string name;
    for (size_t i = range->first; i < range->second; ++i)
        if (kindOf(m_lines[i].content, &name) == Kind::Key && sameNoCase(name, trimmedView(key)))
            return i;
    return std::nullopt;
}

// Takes everything after the first '=', trims it and strips one pair of matching quotes: ` "a b" `
// reads as `a b`, and a lone `"` stays as it is.
std::string IniDocument::valueOf(const std::string &content)
{
    std::string v = trim(std::string_view(content).substr(content.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const auto line = keyLine(section, key);
    if (!line)
        return std::nullopt;
    return valueOf(m_lines[*line].content);
}

void IniDocument::checkWritable(std::string_view section, std::string_view key, std::string_view value)
{
    // A line break would let the text start a key or a section of its own; "=" in a key
    // or "]" in a section name would make the line read back as something else.
    const auto refuse = [&](const std::string &why) {
        throw std::invalid_argument("cannot write [" + std::string(section) + "] " + std::string(key) + ": " + why);
    };
    if (value.find_first_of("\r\n") != std::string_view::npos)
        refuse("the value holds a line break");
    if (key.find_first_of("=\r\n") != std::string_view::npos)
        refuse("the key holds \"=\" or a line break");
    if (section.find_first_of("]\r\n") != std::string_view::npos)
        refuse("the section name holds \"]\" or a line break");
}

void IniDocument::endLineBefore(size_t at)
{
    // A last line without a break, or ended by a bare CR, would swallow the line added
    // after it when the file is read again.
    if (at > 0 && m_lines[at - 1].ending != "\n" && m_lines[at - 1].ending != "\r\n")
        m_lines[at - 1].ending = "\r\n";
}

// An existing key keeps its text up to and including '=' and gets the new value with no space, so
// "licznik = 700" becomes "licznik =699". A new key goes into the first matching section, and a
// missing section is appended at the end; both new lines end in CRLF.
void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    checkWritable(section, key, value);
    if (const auto line = keyLine(section, key)) {
        std::string &content = m_lines[*line].content;
        content = content.substr(0, content.find('=') + 1) + std::string(value);
        return;
    }
    const std::string newLine = std::string(trim(key)) + "=" + std::string(value);
    if (const auto range = sectionRange(section)) {
        // After the section's last non-blank line, so blank separators stay below it.
        size_t at = range->second;
        // Stops at range->first, so in a section that holds only blank lines the key goes straight
        // under the header.
        while (at > range->first && trim(m_lines[at - 1].content).empty())
            --at;
        endLineBefore(at);
        m_lines.insert(m_lines.begin() + static_cast<long>(at), Line{newLine, "\r\n"});
        return;
    }
    endLineBefore(m_lines.size());
    m_lines.push_back(Line{"[" + std::string(section) + "]", "\r\n"});
    m_lines.push_back(Line{newLine, "\r\n"});
}

// Removes only the first matching line; if the key appears twice, value() then finds the second
// one.
bool IniDocument::removeKey(std::string_view section, std::string_view key)
{
    const auto line = keyLine(section, key);
    if (!line)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<long>(*line));
    return true;
}

bool IniDocument::removeSection(std::string_view section)
{
    const auto range = sectionRange(section);
    if (!range)
        return false;
    // range->first - 1 is the header line, so the header goes together with the body; only the
    // first matching section is removed.
    m_lines.erase(m_lines.begin() + static_cast<long>(range->first - 1),
                  m_lines.begin() + static_cast<long>(range->second));
    return true;
}

bool IniDocument::hasSection(std::string_view section) const
{
    return sectionRange(section).has_value();
}

// Lists every header in file order, repeated or differently cased names included.
std::vector<std::string> IniDocument::sections() const
{
    std::vector<std::string> out;
    std::string name;
    for (const Line &line : m_lines)
        if (kindOf(line.content, &name) == Kind::Section)
            out.push_back(name);
    return out;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const
{
    std::vector<std::string> out;
    for (auto &[key, value] : entries(section))
        out.push_back(std::move(key));
    return out;
}

// Keeps the first line of each key, compared in lower case, which is the same line value() picks;
// later duplicates are skipped.
std::vector<std::pair<std::string, std::string>> IniDocument::entries(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> out;
    const auto range = sectionRange(section);
    if (!range)
        return out;
    std::unordered_set<std::string> seen;
    std::string name;
    for (size_t i = range->first; i < range->second; ++i) {
        if (kindOf(m_lines[i].content, &name) == Kind::Key && seen.insert(toLowerAscii(name)).second)
            out.emplace_back(name, valueOf(m_lines[i].content));
    }
    return out;
}

std::string IniDocument::text() const
{
    std::string out;
    for (const Line &line : m_lines)
        out += line.content + line.ending;
    return out;
}

namespace {

// What tells one version of a file from another without reading it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileIdentity identityOf(const struct stat &info)
{
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

struct CachedDocument {
    FileIdentity identity;
    // A file changed within the file system's clock tick of its parse may change again
    // without its times showing it; such a parse is used once, not kept.
    bool settled = false;
    std::shared_ptr<const IniDocument> document;
};

std::mutex g_cacheMutex;
std::map<std::string, CachedDocument> g_cache;
// The files a process reads are few (the settings, a language file or two); a process
// that reads many (tests) starts over rather than growing.
constexpr size_t kMaxCachedFiles = 16;
// A change within this span of a parse is treated as possibly not yet visible in the modification
// time.
constexpr auto kClockTick = std::chrono::milliseconds(100);

// Rounds up, so one byte over a whole megabyte counts as the next one: 1048577 bytes gives "2 MB".
std::string megabytes(std::uintmax_t bytes)
{
    return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " MB";
}

[[noreturn]] void refuseLarge(const fs::path &path, std::uintmax_t size)
{
    throw IniFileTooLarge(path.string() + " is " + megabytes(size) + ", larger than the " +
                          megabytes(kMaxIniFileBytes) + " a settings file may be: it is not read");
}

[[noreturn]] void cannotRead(const fs::path &path, int error)
{
    // writeTarget follows the chain and throws the error that names the looping link; if it
    // returns instead, the generic message below is thrown.
    if (error == ELOOP)
        writeTarget(path); // throws the words for a loop
    throw std::runtime_error("cannot read " + path.string() + ": " + std::strerror(error));
}

// Reads and parses the file; nullptr when it does not exist.
std::shared_ptr<const IniDocument> parseFile(const fs::path &path, FileIdentity *identity)
{
    // The identity is taken by fstat on the same descriptor that is read, so the cached identity
    // belongs to exactly these bytes, even if the path is replaced meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return nullptr;
        cannotRead(path, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // When fstat fails, info stays zeroed, so S_ISDIR is false and fstat's errno is reported.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        cannotRead(path, error);
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxIniFileBytes) {
        ::close(fd);
        refuseLarge(path, static_cast<std::uintmax_t>(info.st_size));
    }
    *identity = identityOf(info);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than reported as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            cannotRead(path, error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() > kMaxIniFileBytes) {
            ::close(fd);
            refuseLarge(path, bytes.size());
        }
    }
    ::close(fd);
    // The bytes are CP1250 on disk and become UTF-8 here; save() converts them back.
    return std::make_shared<const IniDocument>(cp1250ToUtf8(bytes));
}

bool settledSince(const FileIdentity &identity)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // An mtime in the future gives a negative age, so such a parse is not kept as settled either.
    const auto age = std::chrono::seconds(now.tv_sec - identity.modified.tv_sec) +
                     std::chrono::nanoseconds(now.tv_nsec - identity.modified.tv_nsec);
    return age > kClockTick;
}

} // namespace

IniFile::IniFile(fs::path path) : m_path(std::move(path)) {}

// stat runs first so a cached document can be returned without opening the file. A missing file
// gives one shared empty document, and an oversized regular file is refused before any read.
std::shared_ptr<const IniDocument> IniFile::document() const
{
    static const auto empty = std::make_shared<const IniDocument>();
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return empty;
        cannotRead(m_path, errno);
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > kMaxIniFileBytes)
        refuseLarge(m_path, static_cast<std::uintmax_t>(info.st_size));
    const std::string key = m_path.string();
    {
        std::lock_guard guard(g_cacheMutex);
        const auto it = g_cache.find(key);
        // Only a settled entry whose identity still equals the current stat is reused; otherwise
        // the file is parsed again.
        if (it != g_cache.end() && it->second.settled && it->second.identity == identityOf(info))
            return it->second.document;
    }
    FileIdentity identity;
    std::shared_ptr<const IniDocument> parsed = parseFile(m_path, &identity);
    // The file can vanish between the stat above and the open in parseFile; that also reads as
    // empty.
    if (!parsed)
        return empty;
    // The mutex is not held during the parse, so two threads may parse one file at once; the entry
    // stored last wins.
    std::lock_guard guard(g_cacheMutex);
    // At the limit, a path not yet cached clears the whole cache; a path already cached just
    // replaces its own entry.
    if (g_cache.size() >= kMaxCachedFiles && !g_cache.count(key))
        g_cache.clear();
    g_cache[key] = CachedDocument{identity, settledSince(identity), parsed};
    return parsed;
}

IniDocument IniFile::load() const
{
    return *document();
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const
{
    return document()->value(section, key);
}

std::string IniFile::read(std::string_view section, std::string_view key) const
{
    return find(section, key).value_or(std::string());
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value,
                    std::chrono::milliseconds lockWait)
{
    update([&](IniDocument &document) { document.setValue(section, key, value); }, lockWait);
}

// If change throws, nothing is written and the lock is released as the exception leaves. The saved
// file gets a new identity, so the next document() parses it again instead of returning the cached
// copy.
void IniFile::update(const std::function<void(IniDocument &)> &change, std::chrono::milliseconds lockWait)
{
    // The lock and the temporary files sit beside the file the write lands on, so every
    // installation linked to one file shares its lock.
    const fs::path target = writeTarget(m_path);
    FileLock lock(target, lockWait);
    // Runs only with the lock held, so it cannot remove the temporary file of a write under way in
    // another process that uses this lock.
    removeStaleTemporaries(target);
    // Under the lock the file is read afresh: a count must never start from a kept copy.
    FileIdentity identity;
    const std::shared_ptr<const IniDocument> current = parseFile(m_path, &identity);
    IniDocument document = current ? *current : IniDocument();
    const std::string before = document.text();
    change(document);
    // A file that did not exist is created even when the change leaves the document as it was.
    if (document.text() != before || !current)
        save(target, document);
}

void IniFile::save(const fs::path &target, const IniDocument &document) const
{
    // A symbolic link shows up as a target different from m_path.
    if (target != m_path) {
        // Said once per file and process: the booth writes its settings often.
        static std::mutex mutex;
        static std::set<std::string> told;
        std::lock_guard guard(mutex);
        if (told.insert(m_path.string()).second) {
            addtolog(m_path.string() + " is a link: the settings are written to " + target.string());
        }
    }
    // The write goes through m_path; writeFileAtomically itself follows the link to target. A new
    // file gets mode 0600, while an existing file keeps its mode.
    writeFileAtomically(m_path, utf8ToCp1250(document.text()), FileDurability::Durable, FileAccess::Private);
}

} // namespace velano
