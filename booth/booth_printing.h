#pragma once

#include "param_file.h"
#include "print_handover.h"
#include "print_stage.h"
#include "printers.h"
#include "reprint_queue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velano::booth {

// What the booth's print timer learns from one print.
struct BoothPrintOutcome {
    std::optional<int> statusCode; // 1, 4 or 11 when the print sets one
    std::string printerStateWords; // for status 4: the texts of the last printer state
    int prints = 0;                // sheets counted by the print (the booth's or the helper's)
    // The printer aborted or stopped the job and its sheet waits to be printed again: no
    // fault for the guest, whose photo comes out once the printer is ready.
    bool reprintQueued = false;
};

// The booth's printing in one place, for the booth's device jobs: the start-up check
// and the print timer's job (TimerDrukTimer), or the hidden print button (printbtClick)
// which always prints inside the booth. Calls come on the UI thread and return at once;
// `done` is called later on the same thread (its Qt event loop must run).
class BoothPrinting {
public:
    BoothPrinting(std::unique_ptr<Printers> printers, Processes &processes);
    ~BoothPrinting();
    BoothPrinting(const BoothPrinting &) = delete;
    BoothPrinting &operator=(const BoothPrinting &) = delete;

    // Program start: printer settings and margins, the default printer and the limit;
    // reprints a former booth process left waiting are dropped (logged).
    PrinterStartCheck start();
    // Lines for the booth's trace (job accepted, completed; reprints).
    void setTrace(std::function<void(const std::string &)> trace) { m_trace = std::move(trace); }

    using Done = std::function<void(const BoothPrintOutcome &)>;
    // "print_exe" "1" hands the job to the print helper (waiting at most waitLimit);
    // anything else, or forceInBooth, composes and prints here on a worker thread.
    // A print asked for while a reprint runs starts when the reprint is done.
    void print(const imaging::PrintJob &job, bool forceInBooth, Done done);
    bool printing() const;

    // "print_retry" (default 1, 0 for none): how often a sheet whose job the printer
    // aborted or stopped is printed again. The printer watch calls this when the default
    // printer can print: the oldest waiting sheet is printed again (off the UI thread)
    // when its own printer can print too and nothing else prints.
    void printerReady();
    int reprintsWaiting() const { return m_reprints.size(); }

    std::uint32_t lastPrinterState() const { return m_lastState; }
    bool printerWorks() const { return m_printerWorks; }
    int printsSinceStart() const { return m_printsSinceStart; }
    PrintHelperRun &helper() { return m_helper; }

private:
    void finish(const BoothPrintOutcome &outcome);
    // Queues a sheet to print again; false when reprints are off.
    bool queueReprint(const imaging::SheetReprint &sheet, int attemptsLeft);
    void reprintDone(const PendingReprint &reprint, const imaging::PrintStageResult &stage);
    using Work = std::function<imaging::PrintRun()>;
    using WorkDone = std::function<void(const imaging::PrintRun &run, const std::string &error)>;
    void runOffThread(Work work, WorkDone done);
    void trace(const std::string &line) const;

    std::unique_ptr<Printers> m_printers;
    imaging::PrintSettings m_settings;
    std::string m_defaultPrinter;
    PrintHelperRun m_helper;
    std::uint32_t m_lastState = 0;
    bool m_printerWorks = true;
    int m_printsSinceStart = 0;
    bool m_printing = false;
    bool m_reprinting = false;
    int m_retries = 1;
    ReprintQueue m_reprints;
    std::function<void(const std::string &)> m_trace;
    struct Deferred {
        imaging::PrintJob job;
        bool forceInBooth = false;
        Done done;
    };
    std::optional<Deferred> m_deferred;
    Done m_done;
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace velano::booth
