#pragma once

#include "catalogue.h"

#include <string>
#include <vector>

namespace velano::admin {

// A key of "config.ini" that the booth, the print helper, the signature pad or the
// settings window itself reads but the settings window has no control for: set by hand,
// by `velano-tool ini set`, or written by the program itself. Together with the catalogue
// it is every key an operator meets, and every key the settings window writes.
struct ProgramSetting {
    std::string section;
    std::string key;
    std::string defaultValue;
    Stored stored = Stored::Text; // Flag, Integer, Decimal, Text or Encoded
    std::string meaning;
    std::string readers;
    bool secret = false; // a built-in password: its default is never printed
};

inline constexpr const char *kPrinterSection = "Printer";
inline constexpr const char *kPageColourSection = "BACKGROUND";

// The keys in the order of the reference: by section, then by program.
const std::vector<ProgramSetting> &programSettings();

} // namespace velano::admin
