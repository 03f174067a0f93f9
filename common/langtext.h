#pragma once

#include <string>

namespace velano {

// The folder argument that means "the program folder itself" ("defaults.txt" beside the
// programs); callers pass three blanks for it.
inline constexpr const char *kBlankLanguageFolder = "   ";

// Looks a text up by key in the language folder's "defaults.txt" (section "options"),
// writing the default there when missing. "@var" becomes substitution, a whole "@sp"
// becomes "", a "@sp" inside a longer text a blank. With admin set, the folder is the
// setting "language_admin".
std::string getlangtext(const std::string &folder, const std::string &key, const std::string &defaultText,
                        std::string &text, const std::string &substitution = "", bool admin = false);
std::string getlangtext(const std::string &folder, const std::string &key, const std::string &defaultText,
                        const std::string &substitution = "", bool admin = false);

// Writes a text unchanged. An empty folder (not blank) writes into "config.ini" "options".
void setlangtext(const std::string &folder, const std::string &key, const std::string &text, bool admin = false);

// The language folder for the user's language ("lang_pol", "lang_ger", "lang_rus",
// otherwise "lang_eng") plus suffix, falling back to "lang_eng" + suffix when that
// folder has no "defaults.txt". The language comes from LC_ALL, LC_MESSAGES or LANG.
std::string getwindowslang(const std::string &suffix);

} // namespace velano
