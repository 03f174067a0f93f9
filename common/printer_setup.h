#pragma once

#include "printers.h"

#include <memory>
#include <string>

namespace velano {

// The default of each margin: 1 mm in inches, as the booth writes it, and the shorter
// text the print helper writes.
inline constexpr const char *kBoothMarginDefault = "0.03937007874015748031496062992126";
inline constexpr const char *kHelperMarginDefault = "0.039370";

// The print margins of section "Printer" in "config.ini" ("MarginLeft", "MarginTop",
// "MarginRight", "MarginBottom", inches, "," or "." as separator). When the section does
// not exist the four defaults are written into it.
PrintMargins readPrintMargins(const std::string &defaultText = kBoothMarginDefault);

// Where the virtual printer writes its sheets: the environment variable
// VELANO_VIRTUAL_PRINTER, else "VirtualFolder" in section "Printer" (relative to the
// program folder, or absolute); empty: no virtual printer.
PrintersConfig printersConfig();

// The printer layer as this installation is set up.
std::unique_ptr<Printers> makeConfiguredPrinters();

} // namespace velano
