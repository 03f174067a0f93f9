/*
 * Looks up interface texts by key in a language folder's "defaults.txt" under the kOptions
 * section, and stores them there. A missing text is written back with its default, so the file
 * fills up as texts are first used. Callers get the text with "@var" and "@sp" markers already
 * replaced. getwindowslang picks the folder from the locale environment variables and falls back
 * to English when that folder has no "defaults.txt".
 */
#include "langtext.h"

#include "inifile.h"
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "text.h"

#include <cstdlib>
#include <filesystem>

namespace velano {
namespace fs = std::filesystem;
namespace {

std::string adminFolder()
{
    return getfieldbyini("language_admin", "lang_eng_admin");
}

fs::path languageFile(const std::string &folder)
{
    // A folder of blanks only, such as kBlankLanguageFolder, means the program folder itself.
    if (trim(folder).empty())
        return resolvePath("defaults.txt");
    return resolvePath(folder + "/defaults.txt");
}

// The user's language from the locale variables, in the order the C library uses them.
std::string userLanguageCode()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        // An unset or empty variable passes the choice to the next one; "pl_PL.UTF-8" gives "pl",
        // while "C" gives "c" and so English.
        if (value && *value)
            return toLowerAscii(std::string(value).substr(0, 2));
    }
    return {};
}

} // namespace

std::string getlangtext(const std::string &folder, const std::string &key, const std::string &defaultText,
                        std::string &text, const std::string &substitution, bool admin)
{
    const std::string chosen = admin ? adminFolder() : folder;
    fs::path file = languageFile(chosen);
    ensureFolder(file.parent_path());
    // The admin English file is tried only when the chosen folder's file is missing; ensureFolder
    // has already created that folder.
    if (admin && !fs::exists(file))
        file = resolvePath("lang_eng_admin/defaults.txt");

    IniFile ini(file);
    text = ini.read(kOptions, key);
    // A key stored with an empty value counts as missing, so the default is written over it.
    if (text.empty()) {
        text = defaultText;
        // Line breaks are escaped so a multi-line default fits on one INI line; they are restored
        // at 166.
        ini.write(kOptions, key, escapeLineBreaks(defaultText));
    }
    // The whole-text "@sp" check comes before the replacements, so it empties the text; anywhere
    // else "@sp" becomes a blank at 168.
    if (text == "@sp")
        text.clear();
    text = unescapeLineBreaks(text);
    text = replaceAll(std::move(text), "@var", substitution);
    text = replaceAll(std::move(text), "@sp", " ");
    return text;
}

std::string getlangtext(const std::string &folder, const std::string &key, const std::string &defaultText,
                        const std::string &substitution, bool admin)
{
    std::string text;
    return getlangtext(folder, key, defaultText, text, substitution, admin);
}

void setlangtext(const std::string &folder, const std::string &key, const std::string &text, bool admin)
{
    const std::string chosen = admin ? adminFolder() : folder;
    // Only a truly empty folder goes to "config.ini"; a blank one goes through languageFile to the
    // program folder's "defaults.txt".
    if (chosen.empty()) {
        IniFile(resolvePath("config.ini")).write(kOptions, key, text);
        return;
    }
    const fs::path file = languageFile(chosen);
    ensureFolder(file.parent_path());
    IniFile(file).write(kOptions, key, text);
}

std::string getwindowslang(const std::string &suffix)
{
    const std::string code = userLanguageCode();
    std::string name = "English";
    std::string folder = "lang_eng";
    if (code == "pl") {
        name = "Polish";
        folder = "lang_pol";
    } else if (code == "de") {
        name = "German";
        folder = "lang_ger";
    } else if (code == "ru") {
        name = "Russian";
        folder = "lang_rus";
    }
    folder += suffix;
    // The path checked and logged is the locale's folder, even when the English fallback is
    // returned.
    const fs::path checked = resolvePath(folder + "/defaults.txt");
    if (!fs::exists(checked))
        folder = "lang_eng" + suffix;
    addtolog("windowslang: " + name + ", " + folder + ", " + checked.string());
    return folder;
}

} // namespace velano
