#include "booth_printing.h"

#include "log.h"
#include "printer_setup.h"
#include "printer_state.h"
#include "settings.h"

#include <QObject>
#include <QThread>

namespace velano::booth {

// The in-booth print runs off the UI thread; its result comes back through `context`,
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
    const PrinterStartCheck check = checkPrintingAtStart(*m_printers);
    m_defaultPrinter = check.defaultPrinter;
    return check;
}

bool BoothPrinting::printing() const
{
    return m_printing;
}

void BoothPrinting::print(const imaging::PrintJob &job, bool forceInBooth, Done done)
{
    if (m_printing)
        return;
    m_printing = true;
    m_done = std::move(done);

    if (!forceInBooth && isOn(getfieldbyini("print_exe", "1", false, kOptions, true, kSisterProduct))) {
        m_helper.start(job, [this](int status) {
            BoothPrintOutcome outcome;
            outcome.statusCode = status;
            if (status == 4)
                outcome.printerStateWords = PrinterStateText(m_lastState);
            finish(outcome);
        });
        return;
    }

    // The settings are read again for each print, as the print timer does.
    m_settings.paperName = imaging::readPrintSettings().paperName;
    Worker &worker = *m_worker;
    worker.run = imaging::PrintRun{};
    worker.error.clear();
    worker.thread = QThread::create([this, job, &worker] {
        try {
            worker.run = printInBooth(*m_printers, m_defaultPrinter, job, m_settings);
        } catch (const std::exception &error) {
            worker.error = error.what();
        }
    });
    QObject::connect(worker.thread, &QThread::finished, &worker.context, [this, &worker] {
        worker.thread->deleteLater();
        worker.thread = nullptr;
        BoothPrintOutcome outcome;
        if (!worker.error.empty()) {
            // The booth's general error handler: a log line, the visit goes on.
            AddLog(worker.error, true);
        } else if (worker.run.stage.printerKnown) {
            const imaging::PrintStageResult &stage = worker.run.stage;
            m_lastState = stage.state;
            m_printerWorks = stage.printerWorks;
            if (stage.code == 0) {
                m_printsSinceStart += stage.prints;
                outcome.prints = stage.prints;
            }
            outcome.statusCode = stage.statusCode;
            if (stage.statusCode == 4)
                outcome.printerStateWords = PrinterStateText(m_lastState);
        }
        finish(outcome);
    });
    worker.thread->start();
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
