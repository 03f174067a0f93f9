/*
 * Parses what a page reports in the fragment of a navigation URL. splitNotification takes the text
 * after the first "#", percent-decodes it and splits it at "-" into page, command and rest, then
 * splits rest into first and second. parsePageArea reads a rest as four dash-separated whole
 * numbers. cutAtDash is the splitting step both use.
 */
#include "fragment.h"

#include "page_table.h"
#include "text.h"

namespace velano::booth {
namespace {

// Text up to the first "-" and what follows that "-" (empty when there is none).
std::pair<std::string, std::string> cutAtDash(std::string_view text)
{
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return {std::string(text), {}};
    return {std::string(text.substr(0, dash)), std::string(text.substr(dash + 1))};
}

} // namespace

std::optional<PageArea> parsePageArea(std::string_view rest)
{
    int values[4];
    std::string left(rest);
    // Each pass takes one part off the front: "10-20-300-150" gives 10, 20, 300 and 150 with
    // nothing left, while "10-20-300" fails because the fourth part is empty.
    for (int &value : values) {
        auto [part, after] = cutAtDash(left);
        // Digits only, so a sign or blank is refused before parsing.
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        value = parseInt(part, -1);
        if (value < 0)
            return std::nullopt;
        left = after;
    }
    // Text left after four parts, as in "1-2-3-4-5", or a zero width or height, rejects the area.
    if (!left.empty() || values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return PageArea{values[0], values[1], values[2], values[3]};
}

std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the "%"; a "%" near the end is copied as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // For "%20": high 2 and low 0 give 32, a space.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<Notification> splitNotification(std::string_view url)
{
    const size_t hash = url.find('#');
    if (hash == std::string_view::npos)
        return std::nullopt;
    // Decoded before splitting, so an encoded "-" also counts as a separator below.
    const std::string fragment = percentDecode(url.substr(hash + 1));

    Notification n;
    const size_t dash = fragment.find('-');
    if (dash == std::string::npos) {
        n.command = fragment; // no "-": the whole fragment is the command
    } else {
        // For "Page-cmd-10-20-300": page "Page", command "cmd", rest "10-20-300", first "10",
        // second "20".
        n.page = fragment.substr(0, dash);
        std::string afterPage = fragment.substr(dash + 1);
        const size_t commandEnd = afterPage.find('-');
        if (commandEnd == std::string::npos) {
            n.command = afterPage;
        } else {
            n.command = afterPage.substr(0, commandEnd);
            n.rest = afterPage.substr(commandEnd + 1);
        }
        auto [first, afterFirst] = cutAtDash(n.rest);
        n.first = std::move(first);
        n.second = cutAtDash(afterFirst).first;
    }
    // A fragment with no "-", or one starting with "-", leaves the page empty, so it is taken from
    // the URL.
    if (n.page.empty())
        n.page = pageFromUrl(url);
    return n;
}

} // namespace velano::booth
