// The idle watch: faults the booth finds while it waits for a guest, and their end.
#include "booth_flow.h"

#include "page_table.h"
#include "status_messages.h"

namespace velano::booth {
namespace {

bool clearedByWatch(int code)
{
    return code == PaperOut || code == PrinterFault || code == PrintLimitReached || code == NoActivePattern;
}

} // namespace

bool BoothFlow::watchWanted() const
{
    const VisitState &s = m_state;
    if (s.Busy || s.PrintBusy || s.SendsRunning > 0 || s.Composing || s.GateOpen)
        return false;
    return s.StatusCode == NoFault ? s.PageIndex == s.StartPage : clearedByWatch(s.StatusCode);
}

void BoothFlow::watchReport(const WatchReport &report)
{
    guarded([&] {
        if (!watchWanted())
            return; // a guest started meanwhile
        const int current = m_state.StatusCode;
        const bool printerBad = report.printer && report.printer->fault;
        int found = NoFault;
        if (report.paperLeft < 1)
            found = PaperOut;
        else if (report.limitReached)
            found = PrintLimitReached;
        else if (printerBad)
            found = PrinterFault;
        else if (current == NoActivePattern) {
            // The list is read afresh: an operator may have added or mended a pattern.
            writePageData("SelectPattern");
            if (m_state.PatternList.empty())
                found = NoActivePattern;
        }
        // A printer fault is only cleared by a printer that was asked.
        if (found == NoFault && current == PrinterFault && !report.printer)
            return;
        if (found == PrinterFault) {
            const std::string &words = report.printer->stateWords;
            if (current != PrinterFault || words != m_printerStateWords)
                log("Printer fault:" + words);
            m_printerStateWords = words;
        }
        if (found == current)
            return;
        if (found == NoFault) {
            log("Fault cleared: status " + std::to_string(current));
            setStatusCode(NoFault);
            backToStartPage();
            return;
        }
        if (found == PaperOut)
            log("No paper left: licznik " + std::to_string(report.paperLeft));
        if (found == PrintLimitReached)
            log("Blokada wydruku - przekroczony linit wydruków");
        setStatusCode(found);
    });
}

// A visit starts: the paper count and the print limit may have changed since the booth
// started (a refill, a new limit), so both are read afresh.
void BoothFlow::rereadPaperAndLimit()
{
    const Supplies supplies = m_effects.readSupplies();
    m_settings.limitOn = supplies.limitOn;
    m_settings.printLimit = supplies.printLimit;
    m_settings.printsMade = supplies.printsMade;
    if (supplies.paperLeft < 1) {
        log("No paper left at visit start");
        setStatusCode(PaperOut);
    } else if (supplies.limitReached()) {
        log("Blokada wydruku - przekroczony linit wydruków");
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
    log("Camera fault " + std::to_string(code) + " at " + when + ": " + cameraFaultReason(code));
}

} // namespace velano::booth
