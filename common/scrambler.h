#pragma once

#include <string>
#include <string_view>

namespace velano {

// The reversible scrambler every program shares for encoded settings. Not encryption:
// it keeps values such as the access code from being read at a glance. The output is
// upper-case hexadecimal (safe in INI files and the registry) and starts with a random
// salt, so one value has many scrambled forms.
std::string scramble(std::string_view plain);
// The value, or "" when the text is not something scramble() produced (wrong length,
// not hexadecimal, failed check byte).
std::string unscramble(std::string_view scrambled);

} // namespace velano
