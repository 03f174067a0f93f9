/*
 * Writes and reads the pad's area option. parseAreaArgument accepts what areaArgument writes for a
 * positive size, so {10, 20, 300, 150} round-trips as "--area=10,20,300,150".
 */
#include "signing_area.h"

#include "text.h"

#include <climits>
#include <sstream>

namespace velano::signpad {

std::string areaArgument(const SigningArea &area)
{
    return kAreaOption + std::to_string(area.left) + "," + std::to_string(area.top) + "," + std::to_string(area.width) +
           "," + std::to_string(area.height);
}

std::optional<SigningArea> parseAreaArgument(const std::string &argument)
{
    if (!startsWith(argument, kAreaOption))
        return std::nullopt;
    std::istringstream fields(argument.substr(std::char_traits<char>::length(kAreaOption)));
    int values[4];
    std::string part;
    for (int &value : values) {
        if (!std::getline(fields, part, ','))
            return std::nullopt;
        // INT_MIN, passed as the fallback, marks a field that did not parse; "--area=1,2,3" fails
        // at the fourth getline instead.
        value = parseInt(part, INT_MIN);
        if (value == INT_MIN)
            return std::nullopt;
    }
    if (std::getline(fields, part, ','))
        return std::nullopt; // more than four numbers
    // Left and top may be zero or negative; only the size must be positive.
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return SigningArea{values[0], values[1], values[2], values[3]};
}

} // namespace velano::signpad
