/*
 * Writes and parses the comma-separated, quote-aware item lists the set-up file carries, and looks
 * up item values by name. joinCommaText quotes only the items that need it, and splitCommaText
 * undoes that quoting.
 */
#include "video_stringlist.h"

#include "text.h"

namespace velano {
namespace {

bool isBlankOrControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // NUL is excluded because splitCommaText cuts the text at the first NUL before scanning.
    return u >= 1 && u <= ' ';
}

bool needsQuotes(const std::string &item)
{
    for (char c : item) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || c == '"' || c == ',')
            return true;
    }
    return false;
}

std::string quoted(const std::string &item)
{
    std::string out = "\"";
    for (char c : item) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

} // namespace

std::string joinCommaText(const std::vector<std::string> &items)
{
    // A lone empty item is written as "" because an empty text would split back into no items at
    // all.
    if (items.size() == 1 && items.front().empty())
        return "\"\"";
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            text += ',';
        text += needsQuotes(items[i]) ? quoted(items[i]) : items[i];
    }
    return text;
}

std::vector<std::string> splitCommaText(std::string_view text)
{
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::vector<std::string> items;
    size_t p = 0;
    const size_t n = text.size();
    while (p < n && isBlankOrControl(text[p]))
        ++p;
    while (p < n) {
        std::string item;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    // A doubled quote inside a quoted item yields one quote: "a""b" reads as a"b.
                    if (p + 1 < n && text[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p; // the closing quote
                    break;
                }
                item += text[p++];
            }
        } else {
            const size_t start = p;
            while (p<n &&static_cast<unsigned char>(text[p])> ' ' && text[p] != ',')
                ++p;
            item.assign(text.substr(start, p - start));
        }
        items.push_back(std::move(item));
        while (p < n && isBlankOrControl(text[p]))
            ++p;
        if (p < n && text[p] == ',') {
            // A comma ending the text adds an empty item: "a," gives "a" and "". "a,,b" gives "a",
            // "" and "b", because the item loop stops at the second comma at once.
            if (p + 1 == n)
                items.emplace_back();
            do
                ++p;
            while (p < n && isBlankOrControl(text[p]));
        }
    }
    return items;
}

std::string commaTextValue(const std::vector<std::string> &items, std::string_view name)
{
    for (const std::string &item : items) {
        const size_t eq = item.find('=');
        // The first item whose name matches without regard to case wins, and its value is
        // everything after the first '='.
        if (eq != std::string::npos && equalsNoCase(std::string_view(item).substr(0, eq), name))
            return item.substr(eq + 1);
    }
    return {};
}

} // namespace velano
