/*
 * Reads one window's section and the HINTS section of defaults.txt in an admin language folder,
 * and answers value and hint lookups by name in any case. Lines and hints added later count in
 * lookups at once and are queued; save writes the queued ones in one update, skipping names the
 * file already holds, then clears the queue. Free functions convert captions and list values
 * between the file's "//" and ";" forms and the window's text.
 */
#include "admin_language_file.h"

#include "field_text.h"
#include "inifile.h"
#include "paths.h"
#include "text.h"

#include <algorithm>

namespace velano::admin {
namespace {

constexpr const char *kHints = "HINTS";

// Only ASCII a to z change; other bytes, including code-page letters, stay as they are.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

} // namespace

std::string adminText(const std::string &storedText, int charset)
{
    return fromCodePage(storedText, codePageOfCharset(charset));
}

int controlTag(const std::string &name)
{
    return name == "cobadmlang" || name == "coblang" || name == "conbolanglist" || name == "ComboBox10" ? 99 : 0;
}

std::string storedCaption(const std::string &caption)
{
    // "\r\n" is replaced first; the other order would leave "\r//". Example: "A\r\nB" becomes
    // "A//B".
    return replaceAll(replaceAll(caption, "\r\n", "//"), "\n", "//");
}

std::string shownCaption(const std::string &stored)
{
    // The round trip gives "\n" even where the caption had "\r\n".
    return replaceAll(stored, "//", "\n");
}

// Example: an empty caption with items "A" and "B" gives ";A;B".
std::string listValue(const std::string &caption, const std::vector<std::string> &items)
{
    std::string value = storedCaption(caption);
    for (const std::string &item : items)
        value += ";" + storedCaption(item);
    return value;
}

std::vector<std::string> listFields(const std::string &value)
{
    std::vector<std::string> fields = splitList(value);
    for (std::string &field : fields)
        field = shownCaption(field);
    return fields;
}

AdminLanguageFile::AdminLanguageFile(const std::string &folder, const std::string &windowClass)
    : m_section(upper(windowClass))
{
    const auto file = resolvePath(folder + "/defaults.txt");
    // The folder is created so that save() can write the file later.
    ensureFolder(file.parent_path());
    m_path = file.string();
    const IniDocument doc = IniFile(file).load();
    m_names = doc.keys(m_section);
    for (const std::string &name : m_names)
        m_lines.emplace_back(name, doc.value(m_section, name).value_or(""));
    for (const std::string &name : doc.keys(kHints))
        m_hints.emplace_back(name, doc.value(kHints, name).value_or(""));
}

std::string AdminLanguageFile::firstValue() const
{
    // An empty section answers "".
    return m_lines.empty() ? std::string() : m_lines.front().second;
}

std::optional<std::string> AdminLanguageFile::value(const std::string &name) const
{
    // Linear search; the first matching line wins, added lines included.
    for (const auto &[key, value] : m_lines)
        if (equalsNoCase(key, name))
            return value;
    return std::nullopt;
}

std::string AdminLanguageFile::hint(const std::string &name) const
{
    for (const auto &[key, value] : m_hints)
        if (equalsNoCase(key, name))
            return value;
    return {};
}

void AdminLanguageFile::add(const std::string &name, const std::string &value)
{
    // The line answers value() at once and is queued for save().
    m_lines.emplace_back(name, value);
    m_names.push_back(name);
    m_added.emplace_back(name, value);
}

void AdminLanguageFile::addHint(const std::string &name, const std::string &hint)
{
    m_hints.emplace_back(name, hint);
    m_addedHints.emplace_back(name, hint);
}

void AdminLanguageFile::save()
{
    if (m_added.empty() && m_addedHints.empty())
        return;
    IniFile(m_path).update([&](IniDocument &doc) {
        for (const auto &[name, value] : m_added)
            if (!doc.value(m_section, name))
                doc.setValue(m_section, name, value);
        for (const auto &[name, hint] : m_addedHints)
            if (!doc.value(kHints, name))
                doc.setValue(kHints, name, hint);
    });
    // The queues are emptied, so a second save with nothing added writes nothing.
    m_added.clear();
    m_addedHints.clear();
}

} // namespace velano::admin
