// The idle watch: faults the booth finds while it waits for a guest, and their end.
#include "booth_flow.h"

#include "counters.h"
#include "log.h"
#include "page_table.h"
#include "print_limit.h"
#include "printer_state.h"
#include "status_messages.h"

namespace velano::booth {
namespace {

bool clearedByWatch(int code)
{
    return code == PaperOut || code == PrinterFault || code == PrintLimitReached;
}

} // namespace

bool BoothFlow::watchWanted() const
{
    const VisitState &s = m_state;
    if (s.Busy || s.PrintBusy || s.Composing || s.GateOpen)
        return false;
    return s.StatusCode == NoFault ? s.PageIndex == s.StartPage : clearedByWatch(s.StatusCode);
}

void BoothFlow::watchReport(const WatchReport &report)
{
    guarded([&] {
        if (!watchWanted())
            return; // a guest started meanwhile
        const int current = m_state.StatusCode;
        const bool printerBad = report.printerState && MapPrinterStatus(*report.printerState) != 0;
        int found = NoFault;
        if (report.paperLeft < 1)
            found = PaperOut;
        else if (report.limitReached)
            found = PrintLimitReached;
        else if (printerBad)
            found = PrinterFault;
        // A printer fault is only cleared by a printer that was asked.
        if (found == NoFault && current == PrinterFault && !report.printerState)
            return;
        if (found == PrinterFault) {
            const std::string words = PrinterStateText(*report.printerState);
            if (current != PrinterFault || words != m_printerStateWords)
                AddLog("Printer fault:" + words, true);
            m_printerStateWords = words;
        }
        if (found == current)
            return;
        if (found == NoFault) {
            AddLog("Fault cleared: status " + std::to_string(current), true);
            setStatusCode(NoFault);
            backToStartPage();
            return;
        }
        if (found == PaperOut)
            AddLog("No paper left: licznik " + std::to_string(report.paperLeft), true);
        if (found == PrintLimitReached)
            AddLog("Blokada wydruku - przekroczony linit wydruków", true);
        setStatusCode(found);
    });
}

// A visit starts: the paper count and the print limit may have changed since the booth
// started (a refill, a new limit), so both are read afresh.
void BoothFlow::rereadPaperAndLimit()
{
    const PrintLimit limit = readPrintLimit();
    m_settings.limitOn = limit.on;
    m_settings.printLimit = limit.limit;
    m_settings.printsMade = limit.count;
    if (UsageCounters().PaperLeft() < 1) {
        AddLog("No paper left at visit start", true);
        setStatusCode(PaperOut);
    } else if (limit.reached()) {
        AddLog("Blokada wydruku - przekroczony linit wydruków", true);
        setStatusCode(PrintLimitReached);
    }
}

// After a fault that ended: a fresh visit on the start page.
void BoothFlow::backToStartPage()
{
    closeSignaturePad();
    disableTimer(TimerId::Out);
    m_effects.deleteFolder("tmp");
    m_state.PhotoNumber = 0;
    m_state.PrintStarted = 0;
    m_state.PageIndex = m_state.StartPage;
    showPage(m_state.StartPage);
}

// The status code alone does not say what went wrong with the camera: the log does.
void BoothFlow::logCameraFault(int code, const std::string &when)
{
    AddLog("Camera fault " + std::to_string(code) + " at " + when + ": " + cameraFaultReason(code), true);
}

} // namespace velano::booth
