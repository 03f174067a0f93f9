#pragma once

#include <string>
#include <vector>

namespace velano::admin {

// What the SMS and e-mail password fields show instead of a stored password.
inline constexpr const char *kMaskedSms = "XXXXXXX";
inline constexpr const char *kMaskedEmail = "XXXXXX";

// A ";"-separated setting ("lang_pol;lang_eng") as its parts; "" gives one empty part.
std::vector<std::string> splitList(const std::string &text);
// The position of name in a list of items; fallback when it is not there.
int indexIn(const std::vector<std::string> &items, const std::string &name, int fallback = -1);

// The language folders the settings list, in the order of their names' lists: the
// booth's ("languagelist_list") and the admin program's ("language_admin_list").
std::vector<std::string> boothLanguageFolders();
std::vector<std::string> adminLanguageFolders();
// A key of "options" as stored ("" when missing), read without writing a default back.
std::string storedOption(const std::string &key);
// The admin window's language folder: "language_admin", or the system language's admin
// folder while the key is missing.
std::string configuredAdminFolder();

} // namespace velano::admin
