#pragma once

#include "visit_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace velano::booth {

// What a page reports through the fragment of a navigation:
// "page-command-first-second..." where "rest" is everything after the command.
struct Notification {
    std::string page; // page part; filled from the URL when the fragment has none
    std::string command;
    std::string rest;   // whole, since an e-mail address may hold "-"
    std::string first;  // rest up to its first "-"
    std::string second; // the part after that, up to the next "-"
};

// Decodes %XX escapes; the decoded bytes are UTF-8 as the browser encoded them. A "%"
// not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

// The four whole numbers "left-top-width-height" of a rectangle a page reports (the
// signature page's signing area); nullopt unless there are exactly four, none negative,
// and the width and height are above 0.
std::optional<PageArea> parsePageArea(std::string_view rest);

// Splits the fragment of a notification URL (after its first "#", percent-decoded
// first). nullopt when the URL holds no "#".
std::optional<Notification> splitNotification(std::string_view url);

} // namespace velano::booth
