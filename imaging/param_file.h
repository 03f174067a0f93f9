#pragma once

#include "print_stage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velano::imaging {

// "tmp/param.dat": the print job the booth hands to the print helper, and the helper's
// result in the same file afterwards. Thirteen lines, Windows-1250, CR LF.
struct PrintJob {
    std::string thumbnail;             // line 1: the chosen pattern's thumbnail (its key)
    std::array<std::string, 9> photos; // lines 2 to 10: the shots, as they stand
    bool greyscale = false;            // line 11: "1" the guest chose black-and-white, else "0"
    int copies = 1;                    // line 12
    std::string printFile;             // line 13: where the print layout is archived
};

// The file's place in the program folder.
std::string paramFilePath();

// Writes the 13 lines (replacing the file safely); creates "tmp" when missing.
void writePrintJob(const std::string &path, const PrintJob &job);

// Reads the job; missing lines read as empty, line 12 that is not a number as 0.
// nullopt when the file cannot be read.
std::optional<PrintJob> readPrintJob(const std::string &path);

// The helper's answer: the result code on the first line, which is all an older booth
// reads; beside it, when the helper got as far as asking the printer, "state=" with the
// printer state word after the print and "sheets=" with the sheets it counted, so the
// booth can name a fault's reason and count only what came out.
struct PrintAnswer {
    int code = 0;
    std::optional<std::uint32_t> state; // the printer state word, when the printer was asked
    int sheets = 0;                     // sheets counted by the helper
    // When the printer aborted or stopped the job: what to print again ("reprint.printer=",
    // "reprint.paper=", "reprint.copies=", "reprint.sheet=" lines).
    std::optional<SheetReprint> reprint;
    bool answered = false; // the file starts with a code: a helper wrote it
};
void writePrintResult(const std::string &path, int code);
void writePrintAnswer(const std::string &path, const PrintAnswer &answer);

// The first line read as an integer; text that is not a number (a path still standing
// there because the helper wrote nothing) and a missing file give 0.
int readPrintResult(const std::string &path);
// The whole answer: a file still holding the job (the helper wrote nothing) or only a
// result code reads as that code with no state and no sheet.
PrintAnswer readPrintAnswer(const std::string &path);

} // namespace velano::imaging
