/*
 * Reads printer settings from section "Printer" of "config.ini" in the program folder. These are
 * the four margins, which are filled in with defaults when the section is absent, and the virtual
 * printer folder, which an environment variable overrides. makeConfiguredPrinters hands that
 * folder to makePrinters.
 */
#include "printer_setup.h"

#include "inifile.h"
#include "paths.h"
#include "text.h"

#include <cstdlib>
#include <filesystem>

namespace velano {
namespace fs = std::filesystem;

namespace {
const char *kPrinterSection = "Printer";
const char *kMarginKeys[] = {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"};
} // namespace

PrintMargins readPrintMargins(const std::string &defaultText)
{
    IniFile ini(resolvePath("config.ini"));
    double values[4];
    // The default text is parsed once, so a stored margin that is not a number takes the default's
    // value.
    const double fallback = parseDecimal(defaultText, 0.0);
    ini.update([&](IniDocument &doc) {
        // Defaults are written only when the whole section is absent; a single missing key in an
        // existing section reads as the default without being written.
        const bool missing = !doc.hasSection(kPrinterSection);
        for (int i = 0; i < 4; ++i) {
            if (missing)
                doc.setValue(kPrinterSection, kMarginKeys[i], defaultText);
            values[i] = parseDecimal(doc.value(kPrinterSection, kMarginKeys[i]).value_or(defaultText), fallback);
        }
    });
    return {values[0], values[1], values[2], values[3]};
}

PrintersConfig printersConfig()
{
    PrintersConfig config;
    // An empty variable counts as unset and falls through to the setting.
    if (const char *folder = std::getenv("VELANO_VIRTUAL_PRINTER"); folder && *folder) {
        config.virtualPrinterFolder = folder;
        return config;
    }
    const std::string setting = trim(IniFile(resolvePath("config.ini")).read(kPrinterSection, "VirtualFolder"));
    if (!setting.empty())
        config.virtualPrinterFolder = fs::path(setting).is_absolute() ? setting : resolvePath(setting).string();
    return config;
}

std::unique_ptr<Printers> makeConfiguredPrinters()
{
    return makePrinters(printersConfig());
}

} // namespace velano
