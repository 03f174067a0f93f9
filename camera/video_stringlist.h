#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velano {

// The comma text of the UI framework's string lists, which "config.dat" carries: items
// joined by ",", an item holding a blank, a control character, a comma or a double quote
// enclosed in double quotes with inner quotes doubled; a lone empty item is written "".
std::string joinCommaText(const std::vector<std::string> &items);

// The reverse: blanks and control characters between items are skipped, an unquoted item
// ends at a blank or a comma, a quoted one at its closing quote (or the end of the text),
// a trailing comma adds an empty item, and a NUL byte ends the text.
std::vector<std::string> splitCommaText(std::string_view text);

// The value of the first "Name=Value" item whose name matches without regard to case;
// empty when there is none.
std::string commaTextValue(const std::vector<std::string> &items, std::string_view name);

} // namespace velano
