/*
 * Start-up helpers that read and repair files and settings: the skin line of the page
 * configuration script, the clear button's picture, and the build date text.
 */
#include "startup_files.h"

#include "atomic_file.h"
#include "inifile.h"
#include "paths.h"
#include "settings.h"
#include "text.h"

#include <cstdio>

namespace velano::booth {
namespace fs = std::filesystem;

namespace {
const char *kButtonClearDefault = "corvel-green\\przycisk-wyczysc.png";
} // namespace

bool rewriteSkinLine(const fs::path &configJs, const std::string &skin)
{
    if (!fs::exists(configJs))
        return false;
    const std::string text = readFileBytes(configJs);
    std::string out;
    bool replaced = false;
    for (std::string line : splitLines(text)) {
        // Only the first matching line is replaced, and the match ignores case. Every line,
        // changed or not, is written back with CR LF.
        if (!replaced && toLowerAscii(line).find(".skin") != std::string::npos) {
            // The skin name is converted from UTF-8 before it is spliced into the script text.
            line = "config.Skin = \"" + utf8ToCp1250(skin) + "\";";
            replaced = true;
        }
        out += line + "\r\n";
    }
    // The whole text is written back through writeFileAtomically.
    writeFileAtomically(configJs, out);
    return true;
}

fs::path clearButtonImage(const std::string &languageFolder)
{
    const std::string setting = getfieldbyini("buttonclear", kButtonClearDefault);
    fs::path image = resolvePath(languageFolder + "/patterns/" + setting);
    // When the configured picture is missing, the setting is put back to the default and the
    // default picture is used.
    if (!fs::exists(image)) {
        setfieldbyini("buttonclear", kButtonClearDefault, false);
        image = resolvePath(languageFolder + "/patterns/" + kButtonClearDefault);
    }
    return image;
}

std::string versionDate()
{
    // __DATE__ is "Mmm dd yyyy".
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string built = __DATE__;
    // A month name that matches nothing leaves month 1.
    int month = 1;
    for (int i = 0; i < 12; ++i)
        if (built.compare(0, 3, months[i]) == 0)
            month = i + 1;
    char text[16];
    // A one-digit day is padded with a space in __DATE__, so " 5" is trimmed, parsed to 5 and
    // printed as 05.
    std::snprintf(text, sizeof text, "%02d.%02d.%s", parseInt(trim(built.substr(4, 2))), month,
                  built.substr(7, 4).c_str());
    return text;
}

} // namespace velano::booth
