#include "booth_printing.h"

#include "log.h"
#include "printer_health.h"
#include "printer_setup.h"
#include "printer_state.h"
#include "settings.h"
#include "text.h"

#include <QObject>
#include <QThread>

#include <algorithm>

namespace velano::booth {

// A print or a reprint runs off the UI thread; its result comes back through `context`,
// which lives on the UI thread.
struct BoothPrinting::Worker {
    QObject context;
    QThread *thread = nullptr;
    imaging::PrintRun run;
    std::string error;
};

BoothPrinting::BoothPrinting(std::unique_ptr<Printers> printers, Processes &processes)
    : m_printers(std::move(printers)), m_helper(processes), m_worker(std::make_unique<Worker>())
{
}

BoothPrinting::~BoothPrinting()
{
    if (m_worker->thread) {
        m_worker->thread->wait();
        delete m_worker->thread;
    }
}

PrinterStartCheck BoothPrinting::start()
{
    m_settings = imaging::readPrintSettings();
    m_settings.margins = readPrintMargins(kBoothMarginDefault);
    m_retries =
        std::clamp(parseInt(getfieldbyini("print_retry", "1", false, kOptions, true, kSisterProduct), 1), 0, 10);
    m_reprints.dropLeftovers();
    const PrinterStartCheck check = checkPrintingAtStart(*m_printers);
    m_defaultPrinter = check.defaultPrinter;
    return check;
}

bool BoothPrinting::printing() const
{
    return m_printing;
}

void BoothPrinting::trace(const std::string &line) const
{
    if (m_trace)
        m_trace(line);
}

bool BoothPrinting::queueReprint(const imaging::SheetReprint &sheet, int attemptsLeft)
{
    if (attemptsLeft < 1)
        return false;
    m_reprints.add({sheet, attemptsLeft});
    AddLog("Reprint queued: " + sheet.sheetPath + " on " + sheet.printer + " once it is ready (" +
               std::to_string(attemptsLeft) + " attempt(s) left)",
           true);
    return true;
}

void BoothPrinting::print(const imaging::PrintJob &job, bool forceInBooth, Done done)
{
    if (m_printing)
        return;
    m_printing = true;
    if (m_reprinting) {
        m_deferred = Deferred{job, forceInBooth, std::move(done)};
        return;
    }
    m_done = std::move(done);

    if (!forceInBooth && isOn(getfieldbyini("print_exe", "1", false, kOptions, true, kSisterProduct))) {
        m_helper.start(job, [this](const imaging::PrintAnswer &answer) {
            BoothPrintOutcome outcome;
            if (!answer.answered) {
                // The file still holds the job: the helper did not start, ended without a
                // word, was ended after its time, or another one was at work. Nothing is
                // known to be printed, so the guest and the operator hear of a fault, not
                // of a print that never comes; the printer watch looks at the printer again.
                AddLog("kvDoIt left no answer: the print is not known to have been made", true);
                m_printerWorks = false;
                outcome.statusCode = 4;
                finish(outcome);
                return;
            }
            outcome.statusCode = answer.code;
            // The helper's state word is the last printer state now; a helper that never
            // asked the printer leaves the booth's own.
            if (answer.state)
                m_lastState = *answer.state;
            m_printerWorks = answer.code != 4;
            if (answer.code == 4 && answer.reprint && queueReprint(*answer.reprint, m_retries)) {
                outcome.statusCode.reset();
                outcome.reprintQueued = true;
            } else if (answer.code == 4) {
                outcome.printerStateWords = PrinterStateText(m_lastState);
            }
            outcome.prints = answer.sheets;
            m_printsSinceStart += answer.sheets;
            finish(outcome);
        });
        return;
    }

    // The settings are read again for each print, as the print timer does.
    m_settings.paperName = imaging::readPrintSettings().paperName;
    runOffThread(
        [this, job] {
            return printInBooth(*m_printers, m_defaultPrinter, job, m_settings,
                                [this](const std::string &line) { trace(line); });
        },
        [this](const imaging::PrintRun &run, const std::string &error) {
            BoothPrintOutcome outcome;
            if (!error.empty()) {
                // The booth's general error handler: a log line, the visit goes on.
                AddLog(error, true);
            } else if (run.stage.printerKnown) {
                const imaging::PrintStageResult &stage = run.stage;
                m_lastState = stage.state;
                m_printerWorks = stage.printerWorks;
                if (stage.code == 0) {
                    m_printsSinceStart += stage.prints;
                    outcome.prints = stage.prints;
                }
                outcome.statusCode = stage.statusCode;
                if (stage.statusCode == 4 && stage.reprint && queueReprint(*stage.reprint, m_retries)) {
                    outcome.statusCode.reset();
                    outcome.reprintQueued = true;
                } else if (stage.statusCode == 4) {
                    outcome.printerStateWords = PrinterStateText(m_lastState);
                }
            }
            finish(outcome);
        });
}

void BoothPrinting::runOffThread(Work work, WorkDone done)
{
    Worker &worker = *m_worker;
    worker.run = imaging::PrintRun{};
    worker.error.clear();
    worker.thread = QThread::create([work = std::move(work), &worker] {
        try {
            worker.run = work();
        } catch (const std::exception &error) {
            worker.error = error.what();
        }
    });
    QObject::connect(worker.thread, &QThread::finished, &worker.context, [&worker, done = std::move(done)] {
        worker.thread->deleteLater();
        worker.thread = nullptr;
        done(worker.run, worker.error);
    });
    worker.thread->start();
}

void BoothPrinting::printerReady()
{
    if (m_reprints.empty() || m_printing || m_reprinting)
        return;
    m_reprinting = true;
    const PendingReprint reprint = m_reprints.front();
    runOffThread(
        [this, reprint] {
            imaging::PrintRun run;
            // The watch asked the default printer; a pattern's own printer is asked too.
            if (reprint.sheet.printer != m_defaultPrinter &&
                !checkPrinterHealth(*m_printers, nullptr, reprint.sheet.printer, false).canPrint())
                return run;
            trace("reprint " + reprint.sheet.sheetPath);
            run.composed = true;
            run.stage = imaging::reprintSheet(reprint.sheet, *m_printers, m_settings, imaging::PrintCaller::Booth,
                                              [this](const std::string &line) { trace(line); });
            return run;
        },
        [this, reprint](const imaging::PrintRun &run, const std::string &error) {
            m_reprinting = false;
            if (!error.empty())
                AddLog("Reprint of " + reprint.sheet.sheetPath + ": " + error, true);
            else if (run.composed)
                reprintDone(reprint, run.stage);
            if (m_deferred) {
                Deferred deferred = std::move(*m_deferred);
                m_deferred.reset();
                m_printing = false;
                print(deferred.job, deferred.forceInBooth, std::move(deferred.done));
            }
        });
}

void BoothPrinting::reprintDone(const PendingReprint &reprint, const imaging::PrintStageResult &stage)
{
    m_reprints.takeFront();
    m_lastState = stage.state;
    m_printerWorks = stage.printerWorks;
    if (stage.code == 0) {
        m_printsSinceStart += stage.prints;
        AddLog("Reprint of " + reprint.sheet.sheetPath + " on " + reprint.sheet.printer +
                   " done: " + std::to_string(stage.prints) + " sheet(s) counted",
               true);
        return;
    }
    // Aborted or stopped again, or not sent at all: nothing came out, so it may be tried
    // again. A job still running when the wait ended may yet print: it is not.
    const bool nothingOut = stage.reprint || stage.printResult != kPrintOk;
    if (nothingOut && queueReprint(stage.reprint.value_or(reprint.sheet), reprint.attemptsLeft - 1))
        return;
    AddLog("Reprint of " + reprint.sheet.sheetPath + " on " + reprint.sheet.printer + " given up: not printed", true);
}

void BoothPrinting::finish(const BoothPrintOutcome &outcome)
{
    m_printing = false;
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(outcome);
}

} // namespace velano::booth
