#pragma once

#include "compose.h"
#include "counters.h"
#include "image.h"
#include "print_limit.h"
#include "printers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velano::imaging {

// Lays the composed page out for the sheet, white where the page is key-coloured. A
// portrait page with "cut_width" on is drawn twice side by side; a portrait layout is
// turned a quarter counter-clockwise, so a 51 x 152 mm strip becomes one 152 x 102 mm
// sheet holding two strips.
Image layOutSheet(const Image &page, bool cutWidth);

// What a program reads once at its start for printing. The margins are read by the
// caller (readPrintMargins), the booth at its start, the print helper once a job runs.
struct PrintSettings {
    std::string paperName; // "PaperName": paper when the pattern names none
    bool copiesShow = false;
    bool checkJob = true;
    PrintMargins margins;
    bool borderless = false; // "print_borderless": no margins where the paper allows it
    PrintLimit limit;
    // "print_follow_job": a sheet counts once its job completed, not once it was sent.
    bool followJob = true;
    // "print_job_wait": how long a job is followed; a job not ended by then is a fault
    // (kept below the booth's minute for the print helper).
    std::chrono::milliseconds jobWait = std::chrono::seconds(45);
};
PrintSettings readPrintSettings();

// Who prints: the booth writes the "Drukarka: ", "Wydruk:" and "il" lines and logs the
// counters; the print helper writes none of them.
enum class PrintCaller { Booth, Helper };

// A sheet to print again: its job was aborted or stopped by the printer (a stopped job is
// cancelled first, so its queue never prints it uncounted once it runs again), and
// nothing was counted for it.
struct SheetReprint {
    std::string sheetPath; // the sheet as it was archived
    std::string printer;
    std::string paper;
    int copies = 1; // the guest's number of copies, as the print asked
};

struct PrintStageRequest {
    Printers *printers = nullptr;
    std::string printerName; // the pattern's printer, else the default printer; "" for none
    std::string paperName;   // the pattern's paper, else PrintSettings::paperName
    bool cutWidth = true;
    int copies = 1;         // the guest's number of copies
    std::string outputPath; // where the layout is archived; "" for a new archive name
    std::string pageJpeg;   // the page as composition saved it, when at hand
    bool noprint = false;
    PrintSettings settings;
    PrintCaller caller = PrintCaller::Booth;
    // The page is a sheet archived before (a reprint): printed as it stands, not laid out
    // or archived again.
    bool archivedSheet = false;
    // Told when the printer accepted the job ("print job N accepted by P") and when it
    // completed ("print job N completed"), for the booth's trace; may be empty.
    std::function<void(const std::string &)> trace;
};

struct PrintStageResult {
    std::string layoutPath;
    bool printerKnown = false;             // false: nothing was printed, checked or counted
    int printResult = kPrintCannotOpen;    // what PrintImage answered
    std::uint32_t state = 0;               // the printer state word after printing
    int code = 0;                          // MapPrinterStatus(state)
    int prints = 0;                        // sheets asked for
    int sheetsCounted = 0;                 // sheets the counters advanced by (0 after a fault)
    int jobId = 0;                         // the printer's job, when it made one to follow
    JobStage jobStage = JobStage::Unknown; // where the job stood when following it ended
    std::optional<int> statusCode;         // 1 (paper used up), 4 (printer fault), 11 (limit reached)
    bool printerWorks = true;
    std::optional<SheetReprint> reprint; // set when the printer aborted or stopped the job
};

// Follows a composition that was not a preview: lays the sheet out, enlarges it to the
// printer's page when that is finer (never shrinks it), archives it, prints it, checks
// the printer, and only after a good state advances the counters and the print limit.
// A sheet the printer layer could not send is a printer fault whatever state the printer
// then reports: nothing is counted and the reason is logged. With followJob the job is
// followed to its end first: only a completed job is counted (all its copies); an
// aborted, canceled or stopped job, or one still not done after jobWait, is a printer
// fault with its reasons logged.
PrintStageResult PrintStage(const Image &page, const PrintStageRequest &request);

// Prints an archived sheet again as the print stage does (followed, counted once its job
// completed). A sheet that cannot be read is a printer fault with the reason logged.
PrintStageResult reprintSheet(const SheetReprint &reprint, Printers &printers, const PrintSettings &settings,
                              PrintCaller caller, std::function<void(const std::string &)> trace = {});

// A print as the booth's own print path and the print helper run it: compose at print
// resolution, then the print stage with the pattern's printer, paper and "cut_width".
struct PrintRun {
    bool composed = false;
    PrintStageResult stage;
};
PrintRun composeAndPrint(const ComposeRequest &compose, Printers &printers, const std::string &defaultPrinter,
                         int copies, const PrintSettings &settings, PrintCaller caller,
                         std::function<void(const std::string &)> trace = {});

} // namespace velano::imaging
