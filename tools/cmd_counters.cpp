// The usage counters from the command line (no log lines: the tool logs as the print helper does).
#include "tool_command.h"

#include "counters.h"
#include "settings.h"
#include "text.h"

#include <iostream>

namespace velano::tool {
namespace {

int sheetsArg(Args &args)
{
    const std::string text = args.take("N");
    args.finish();
    const int sheets = parseInt(text, -1);
    if (sheets < 0 || trim(text) != text)
        throw UsageError("N must be a whole number of sheets: " + text);
    return sheets;
}

Registration resetStart({"counters reset-start", "counters reset-start   (prints 1 while paper remains, else 0)",
                         [](Args &args) {
                             args.finish();
                             std::cout << (UsageCounters().ResetStartCounters() ? "1" : "0") << "\n";
                             return 0;
                         }});

Registration countSheets({"counters count-sheets", "counters count-sheets N   (prints 1 while paper remains, else 0)",
                          [](Args &args) {
                              const int sheets = sheetsArg(args);
                              std::cout << (UsageCounters().CountSheets(sheets) ? "1" : "0") << "\n";
                              return 0;
                          }});

Registration addSinceStart({"counters add-since-start", "counters add-since-start N", [](Args &args) {
                                UsageCounters().AddSheetsSinceStart(sheetsArg(args));
                                return 0;
                            }});

Registration paperLeft({"counters paper-left", "counters paper-left", [](Args &args) {
                            args.finish();
                            std::cout << UsageCounters().PaperLeft() << "\n";
                            return 0;
                        }});

// After loading paper: the sheets now in the printer. A running booth takes the count at
// its next visit, and a "no paper" fault on its screen ends within seconds.
Registration paper({"counters paper", "counters paper N   (sets the sheets left after a refill)", [](Args &args) {
                        const int sheets = sheetsArg(args);
                        setfieldbyini("licznik", std::to_string(sheets), false);
                        std::cout << "paper left: " << UsageCounters().PaperLeft() << " sheets\n";
                        return 0;
                    }});

} // namespace
} // namespace velano::tool
