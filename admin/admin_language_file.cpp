#include "admin_language_file.h"

#include "field_text.h"
#include "inifile.h"
#include "paths.h"
#include "text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace velano::admin {
namespace {

constexpr const char *kHints = "HINTS";

// Bytes in a Windows code page as UTF-8 ("?" for a byte the code page lacks).
std::string decodeCodePage(const std::string &bytes, int codePage)
{
    const std::string name = codePage >= 1250 && codePage <= 1258 ? "WINDOWS-" + std::to_string(codePage)
                                                                   : "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8//TRANSLIT", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no conversion from code page " + std::to_string(codePage));
    std::string out;
    char buffer[256];
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char *to = buffer;
        size_t toLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
        out.append(buffer, to);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

} // namespace

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 238: return 1250;
    case 204: return 1251;
    case 128: return 932;
    case 136: return 950;
    case 161: return 1253;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    default: return 1252;
    }
}

std::string adminText(const std::string &storedText, int charset)
{
    const int codePage = codePageOfCharset(charset);
    if (codePage == 1250)
        return storedText;
    return decodeCodePage(utf8ToCp1250(storedText), codePage);
}

int controlTag(const std::string &name)
{
    return name == "cobadmlang" || name == "coblang" || name == "conbolanglist" || name == "ComboBox10" ? 99 : 0;
}

std::string storedCaption(const std::string &caption)
{
    return replaceAll(replaceAll(caption, "\r\n", "//"), "\n", "//");
}

std::string shownCaption(const std::string &stored)
{
    return replaceAll(stored, "//", "\n");
}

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
    return m_lines.empty() ? std::string() : m_lines.front().second;
}

std::optional<std::string> AdminLanguageFile::value(const std::string &name) const
{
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
    m_added.clear();
    m_addedHints.clear();
}

} // namespace velano::admin
