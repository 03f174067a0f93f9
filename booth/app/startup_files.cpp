#include "startup_files.h"

#include "atomic_file.h"
#include "inifile.h"
#include "paths.h"
#include "settings.h"
#include "text.h"

#include <array>
#include <cstdio>

namespace velano::booth {
namespace fs = std::filesystem;

namespace {
const char *kButtonClearDefault = "corvel-green\\przycisk-wyczysc.png";
const char *kMarginDefault = "0.03937007874015748031496062992126";
} // namespace

bool rewriteSkinLine(const fs::path &configJs, const std::string &skin)
{
    if (!fs::exists(configJs))
        return false;
    const std::string text = readFileBytes(configJs);
    std::string out;
    bool replaced = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!replaced && toLowerAscii(line).find(".skin") != std::string::npos) {
            line = "config.Skin = \"" + utf8ToCp1250(skin) + "\";";
            replaced = true;
        }
        out += line + "\r\n";
    }
    writeFileAtomically(configJs, out);
    return true;
}

fs::path clearButtonImage(const std::string &languageFolder)
{
    const std::string setting = getfieldbyini("buttonclear", kButtonClearDefault);
    fs::path image = resolvePath(languageFolder + "/patterns/" + setting);
    if (!fs::exists(image)) {
        setfieldbyini("buttonclear", kButtonClearDefault, false);
        image = resolvePath(languageFolder + "/patterns/" + kButtonClearDefault);
    }
    return image;
}

PrintMargins readPrintMargins()
{
    IniFile ini(resolvePath("config.ini"));
    const bool present = ini.load().hasSection("Printer");
    auto margin = [&](const char *key) {
        return parseDecimal(present ? ini.read("Printer", key) : std::string(kMarginDefault), 0.0);
    };
    PrintMargins m{margin("MarginLeft"), margin("MarginTop"), margin("MarginRight"), margin("MarginBottom")};
    if (!present) {
        ini.update([&](IniDocument &doc) {
            for (const auto &[key, value] : std::array<std::pair<const char *, double>, 4>{
                     {{"MarginLeft", m.left}, {"MarginTop", m.top}, {"MarginRight", m.right}, {"MarginBottom", m.bottom}}})
            {
                // Fifteen significant digits and a comma, as a Windows float-to-text gives.
                char text[32];
                std::snprintf(text, sizeof text, "%.15g", value);
                doc.setValue("Printer", key, replaceAll(text, ".", ","));
            }
        });
    }
    return m;
}

std::string versionDate()
{
    // __DATE__ is "Mmm dd yyyy".
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string built = __DATE__;
    int month = 1;
    for (int i = 0; i < 12; ++i)
        if (built.compare(0, 3, months[i]) == 0)
            month = i + 1;
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%s", parseInt(trim(built.substr(4, 2))), month, built.substr(7, 4).c_str());
    return text;
}

} // namespace velano::booth
