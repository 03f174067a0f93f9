#pragma once

#include <filesystem>
#include <string>

namespace velano::booth {

// The skin line of the pages' configuration script: the first line containing ".skin"
// (in any case) becomes `config.Skin = "<skin>";`; the file is saved with CR LF line
// ends even when no line matched. Returns false when the script does not exist.
bool rewriteSkinLine(const std::filesystem::path &configJs, const std::string &skin);

// The picture of the drawing panel's clear button: program folder + language folder +
// "/patterns/" + the setting "buttonclear"; a setting that names a missing file is
// reset to its default.
std::filesystem::path clearButtonImage(const std::string &languageFolder);

// The print margins of section "Printer" in inches (either decimal separator; invalid
// text gives 0); a missing section is written with the defaults.
struct PrintMargins {
    double left, top, right, bottom;
};
PrintMargins readPrintMargins();

// The program's version date as the start-up log line shows it ("dd.mm.yyyy").
std::string versionDate();

} // namespace velano::booth
