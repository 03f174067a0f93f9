#pragma once

#include <string>
#include <string_view>

namespace velano::admin {

// Money fields hold amounts such as "12,34"; "config.ini" keeps hundredths (grosze).
// The text is read as an exact decimal (either separator), so 9,995 never turns into
// 999.4999... on the way; invalid text counts as 0.

// Prices: the amount times 100 plus 0.5, truncated towards zero (12,345 -> 1235).
long long roundedHundredths(std::string_view amount);
// Cash counters: the amount times 100, truncated towards zero.
long long truncatedHundredths(std::string_view amount);
// Hundredths as the field shows them: "9,00", "-1,50".
std::string formatHundredths(long long hundredths);

} // namespace velano::admin
