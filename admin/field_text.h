#pragma once

#include <string>
#include <vector>

namespace velano::admin {

// What the SMS and e-mail password fields show instead of a stored password.
inline constexpr const char *kMaskedSms = "XXXXXXX";
inline constexpr const char *kMaskedEmail = "XXXXXX";

// A ";"-separated setting ("lang_pol;lang_eng") as its parts; "" gives one empty part.
std::vector<std::string> splitList(const std::string &text);

} // namespace velano::admin
