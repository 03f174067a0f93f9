/*
 * Splits the ";"-separated list settings, finds names in them, and reads the booth and admin
 * language folders from the settings.
 */
#include "field_text.h"

#include "inifile.h"
#include "langtext.h"
#include "paths.h"
#include "settings.h"

#include <algorithm>

namespace velano::admin {

std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is "<=", so the text after the last ";" is kept: "a;" gives "a" and "", and "a;b"
    // stops once start reaches 4.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

int indexIn(const std::vector<std::string> &items, const std::string &name, int fallback)
{
    auto it = std::find(items.begin(), items.end(), name);
    return it == items.end() ? fallback : static_cast<int>(it - items.begin());
}

std::vector<std::string> boothLanguageFolders()
{
    return splitList(getfieldbyini("languagelist_list", "lang_pol;lang_eng"));
}

std::string storedOption(const std::string &key)
{
    // Reads the file directly, so a missing key returns "" and the caller can pick its own
    // fallback.
    return IniFile(resolvePath("config.ini")).read(kOptions, key);
}

std::string configuredAdminFolder()
{
    const std::string stored = storedOption("language_admin");
    // An empty stored value also falls back to the system language's admin folder.
    return stored.empty() ? getwindowslang("_admin") : stored;
}

std::vector<std::string> adminLanguageFolders()
{
    return splitList(getfieldbyini("language_admin_list", "lang_pol_admin;lang_eng_admin"));
}

} // namespace velano::admin
