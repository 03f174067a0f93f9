#include "inifile.h"

#include "atomic_file.h"
#include "text.h"

#include <stdexcept>
#include <system_error>

namespace velano {
namespace fs = std::filesystem;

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

IniDocument::Kind IniDocument::kindOf(const std::string &content, std::string *name)
{
    const std::string t = trim(content);
    if (t.empty() || t[0] == ';')
        return Kind::Other;
    if (t[0] == '[') {
        const size_t close = t.find(']');
        if (close == std::string::npos)
            return Kind::Other;
        *name = trim(std::string_view(t).substr(1, close - 1));
        return Kind::Section;
    }
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return Kind::Other;
    *name = trim(std::string_view(t).substr(0, eq));
    return Kind::Key;
}

std::optional<std::pair<size_t, size_t>> IniDocument::sectionRange(std::string_view section) const
{
    std::string name;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (kindOf(m_lines[i].content, &name) != Kind::Section || !equalsNoCase(name, section))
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
        if (kindOf(m_lines[i].content, &name) == Kind::Key && equalsNoCase(name, trim(key)))
            return i;
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const auto line = keyLine(section, key);
    if (!line)
        return std::nullopt;
    const std::string &content = m_lines[*line].content;
    std::string v = trim(std::string_view(content).substr(content.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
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
    m_lines.erase(m_lines.begin() + static_cast<long>(range->first - 1),
                  m_lines.begin() + static_cast<long>(range->second));
    return true;
}

bool IniDocument::hasSection(std::string_view section) const
{
    return sectionRange(section).has_value();
}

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
    const auto range = sectionRange(section);
    if (!range)
        return out;
    std::string name;
    for (size_t i = range->first; i < range->second; ++i) {
        if (kindOf(m_lines[i].content, &name) != Kind::Key)
            continue;
        bool seen = false;
        for (const std::string &k : out)
            seen = seen || equalsNoCase(k, name);
        if (!seen)
            out.push_back(name);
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

IniFile::IniFile(fs::path path) : m_path(std::move(path)) {}

IniDocument IniFile::load() const
{
    std::error_code ec;
    if (!fs::exists(m_path, ec))
        return IniDocument();
    return IniDocument(cp1250ToUtf8(readFileBytes(m_path)));
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const
{
    return load().value(section, key);
}

std::string IniFile::read(std::string_view section, std::string_view key) const
{
    return find(section, key).value_or(std::string());
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value)
{
    update([&](IniDocument &document) { document.setValue(section, key, value); });
}

void IniFile::update(const std::function<void(IniDocument &)> &change)
{
    FileLock lock(m_path);
    removeStaleTemporaries(m_path);
    IniDocument document = load();
    const std::string before = document.text();
    change(document);
    std::error_code ec;
    if (document.text() != before || !fs::exists(m_path, ec))
        save(document);
}

void IniFile::save(const IniDocument &document) const
{
    writeFileAtomically(m_path, utf8ToCp1250(document.text()));
}

} // namespace velano
