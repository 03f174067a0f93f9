// The printers from the command line: what the booth sees of each printer, and a test
// print of any picture.
#include "tool_command.h"

#include "codecs.h"
#include "counters.h"
#include "print_queues.h"
#include "printer_health.h"
#include "printer_setup.h"
#include "printer_state.h"
#include "settings.h"
#include "text.h"

#include <cstdio>
#include <iostream>

namespace velano::tool {
namespace {

std::string hexWord(std::uint32_t word)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", word);
    return text;
}

// The state word with its words beside it: "0x00000080<TAB> PRINTER_STATUS_OFFLINE",
// "0x00000000<TAB>ready".
std::string stateWithWords(std::uint32_t word)
{
    return hexWord(word) + '\t' + (word ? PrinterStateText(word) : std::string("ready"));
}

bool checkJobSetting()
{
    return isOn(getfieldbyini("check_job", "1", false, kOptions, true, kSisterProduct));
}

// The paper counter from the prints a printer says are left in it (a queue's, else the
// IPP printer's behind it). It is never set unasked: with --yes, or after "y" on the
// terminal. Exit status 1 when the printer reports no number or nothing was set.
int setPaperFromPrinter(const std::string &printer, bool yes)
{
    const std::unique_ptr<Printers> printers = makeConfiguredPrinters();
    const std::unique_ptr<PrintQueues> queues = makePrintQueues();
    const int left = booth::checkPrinterHealth(*printers, queues.get(), printer, false).mediaLeft;
    const int counter = UsageCounters().PaperLeft();
    if (left < 0) {
        std::cout << printer << " does not report the prints left; the paper counter stays " << counter << "\n";
        return 1;
    }
    std::cout << printer << " reports " << left << " prints left; the paper counter says " << counter << "\n";
    if (!yes) {
        std::cout << "Set the paper counter to " << left << "? [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y")) {
            std::cout << "paper counter left at " << counter << "\n";
            return 1;
        }
    }
    setfieldbyini("licznik", std::to_string(left), false);
    std::cout << "paper left: " << UsageCounters().PaperLeft() << " sheets\n";
    return 0;
}

// One line per printer: name, "*" for the default printer (else "-"), the state word and
// its texts, separated by tabs; then, for a printer that reports its supplies or the
// prints left, a tab and them ("Ribbon 8%, paper 412 left").
Registration printersCommand(
    {"printers",
     "printers [--set-paper-from NAME [--yes]]   (NAME<TAB>*|-<TAB>0xSTATE<TAB>state texts or "
     "\"ready\"[<TAB>supplies], "
     "one line each; --set-paper-from sets the paper counter from the prints NAME reports, asking first unless --yes)",
     [](Args &args) {
         const std::optional<std::string> paperFrom = args.option("--set-paper-from");
         const bool yes = args.flag("--yes");
         args.finish();
         if (paperFrom)
             return setPaperFromPrinter(*paperFrom, yes);
         const std::unique_ptr<Printers> printers = makeConfiguredPrinters();
         const std::unique_ptr<PrintQueues> queues = makePrintQueues();
         const std::string chosen = printers->defaultPrinter();
         const bool checkJob = checkJobSetting();
         for (const std::string &name : printers->printerNames()) {
             const std::uint32_t state = PrinterStatus(*printers, name, checkJob);
             std::cout << name << '\t' << (name == chosen ? "*" : "-") << '\t' << stateWithWords(state);
             // A queue without jobs knows no supplies: the IPP printer behind it is asked too.
             const booth::PrinterHealth reported = booth::checkPrinterHealth(*printers, queues.get(), name, false);
             if (const std::string supplies = suppliesLine(reported.supplies, reported.mediaLeft); !supplies.empty())
                 std::cout << '\t' << supplies;
             std::cout << "\n";
         }
         return 0;
     }});

// Prints FILE as the booth prints a sheet (margins of section "Printer") and shows the
// printer's state word afterwards. Exit status 1 when the page could not be sent.
Registration printCommand(
    {"print", "print FILE [--printer NAME] [--paper NAME] [--copies N]   (prints the state word after printing)",
     [](Args &args) {
         const std::optional<std::string> printerArg = args.option("--printer");
         const std::string paper = args.option("--paper").value_or("");
         const std::optional<std::string> copiesArg = args.option("--copies");
         const std::string file = args.take("FILE");
         args.finish();
         int copies = 0;
         if (copiesArg) {
             copies = parseInt(*copiesArg, -1);
             if (copies < 1 || trim(*copiesArg) != *copiesArg)
                 throw UsageError("--copies must be a whole number from 1: " + *copiesArg);
         }

         const imaging::Image picture = imaging::toRgb(imaging::loadPicture(file));
         const std::unique_ptr<Printers> printers = makeConfiguredPrinters();
         const std::string printer = printerArg.value_or(printers->defaultPrinter());
         if (printer.empty()) {
             std::cerr << "print: no printer\n";
             return 1;
         }
         const RgbRaster raster{picture.width(), picture.height(), static_cast<int>(picture.stride()), picture.data()};
         const int result = printers->PrintImage(raster, printer, paper, copies, readPrintMargins());
         if (const std::string choice = printers->lastPaperChoice(); !choice.empty())
             std::cerr << "print: " << choice << "\n";
         std::cout << stateWithWords(PrinterStatus(*printers, printer, checkJobSetting())) << "\n";
         if (result != kPrintOk) {
             std::cerr << "print: the page was not sent to " << printer << " (" << result
                       << "): " << printers->lastError() << "\n";
             return 1;
         }
         return 0;
     }});

} // namespace
} // namespace velano::tool
