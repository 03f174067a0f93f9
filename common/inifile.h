#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velano {

// An INI text with Windows semantics: section and key names compare without regard to
// case, values are read trimmed (and a value in matching quotes loses them), the first
// of duplicate keys wins, and a write changes only its own key's line, keeping every
// other line, comment, order and line end as it was.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string_view text);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Throws std::invalid_argument for a value with a line break, a key with "=" or a
    // line break, or a section name with "]" or a line break: the line would read back
    // as another key or section.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);
    bool hasSection(std::string_view section) const;
    std::vector<std::string> sections() const;
    // Key names of a section in file order (first spelling of each).
    std::vector<std::string> keys(std::string_view section) const;
    // Keys and values of a section in one pass, in file order; of duplicate keys the
    // first, as value() reads them.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    std::string text() const;

private:
    struct Line {
        std::string content;
        std::string ending; // "\r\n", "\n" or "" for a last line without a break
    };
    enum class Kind { Other, Section, Key };
    static void checkWritable(std::string_view section, std::string_view key, std::string_view value);
    void endLineBefore(size_t at);
    static Kind kindOf(const std::string &content, std::string *name);
    // [begin, end) line range of the first section with that name; nullopt when absent.
    std::optional<std::pair<size_t, size_t>> sectionRange(std::string_view section) const;
    std::optional<size_t> keyLine(std::string_view section, std::string_view key) const;
    static std::string valueOf(const std::string &content);

    std::vector<Line> m_lines;
};

// A settings file larger than any real one (a damaged or foreign file): reading it
// would take seconds and hundreds of megabytes, so it is refused before it is read.
inline constexpr std::uintmax_t kMaxIniFileBytes = 4 * 1024 * 1024;
class IniFileTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How long a write waits for another program's lock before it fails.
inline constexpr std::chrono::milliseconds kIniLockWait{3000};

// "config.ini" and the language files on disk: Windows-1250 text, replaced atomically on
// every write, and written under an advisory lock so that two programs updating one
// file lose nothing. Reads take no lock (a write renames a whole file into place) and
// parse a file once per change: the parsed document is kept per path until the file's
// identity, size or times change. Bytes that are not the line being written come back as
// they were, and temporary files that interrupted writes left are removed. A file that
// is a symbolic link stays one: writes go through to its target. New files are made
// 0600 (they may hold secrets); an existing file keeps its mode.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path &path() const { return m_path; }

    // The whole document; an empty one when the file does not exist. Throws
    // IniFileTooLarge above kMaxIniFileBytes, std::runtime_error when it cannot be read.
    IniDocument load() const;
    // The same document without a copy.
    std::shared_ptr<const IniDocument> document() const;
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // "" when the key is absent.
    std::string read(std::string_view section, std::string_view key) const;
    // Creates the file (not its folder) when missing.
    void write(std::string_view section, std::string_view key, std::string_view value,
               std::chrono::milliseconds lockWait = kIniLockWait);
    // One read-modify-write cycle under the lock; the file is rewritten only if changed.
    // Throws FileLockTimeout when another holds the lock longer than lockWait.
    void update(const std::function<void(IniDocument &)> &change, std::chrono::milliseconds lockWait = kIniLockWait);

private:
    void save(const std::filesystem::path &target, const IniDocument &document) const;

    std::filesystem::path m_path;
};

} // namespace velano
