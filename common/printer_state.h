#pragma once

#include <cstdint>
#include <string>

namespace velano {

// The booth's printer fault code from a printer state word (first match wins):
// door open 8, error 7, off line 6, paper problem 5, no toner 4, paper jam 2, paper out 1,
// else 0. Toner low alone is no fault.
int MapPrinterStatus(std::uint32_t state);

// The texts of every set state bit, in the status panel's order, from "lang_pol"
// ("kvmprinter001" ...); each missing text is written with the Windows name as default.
// Texts are separated by one blank even when a stored text lost its leading blank.
std::string PrinterStateText(std::uint32_t state);

} // namespace velano
