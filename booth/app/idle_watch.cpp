/*
 * Watches supplies and the printer while the booth is idle. start reads the settings and starts
 * the timer. Each tick reads the paper count and the print limit, then either reports them at once
 * or asks the printer on a worker thread. Any answer comes back on the UI thread: it stores the
 * state words and supplies line, reports to the flow, and calls printerReady when the printer can
 * print.
 */
#include "idle_watch.h"

#include "booth_flow.h"
#include "log.h"
#include "printer_health.h"
#include "visit_files.h"
#include "settings.h"
#include "text.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace velano::booth {

IdleWatch::IdleWatch(BoothFlow &flow, std::shared_ptr<Printers> printers, std::shared_ptr<PrintQueues> queues,
                     QObject *parent)
    : QObject(parent),
      m_flow(flow),
      m_printers(std::move(printers)),
      m_queues(std::move(queues)),
      m_timer(new QTimer(this))
{
    m_timer->setObjectName("TimerWatch");
    connect(m_timer, &QTimer::timeout, this, &IdleWatch::tick);
}

IdleWatch::~IdleWatch() = default;

void IdleWatch::start()
{
    m_askPrinter = isOn(getfieldbyini("printer_watch", "1")) && m_printers;
    m_resume = isOn(getfieldbyini("printer_resume", "1"));
    // An unparsable value falls back to 5, and 0 or less becomes 1 second.
    const int seconds = std::max(1, parseInt(getfieldbyini("printer_watch_seconds", "5"), 5));
    if (m_askPrinter)
        m_printer = m_printers->defaultPrinter();
    m_askPrinter = m_askPrinter && !m_printer.empty();
    m_timer->start(seconds * 1000);
}

void IdleWatch::stop()
{
    m_timer->stop();
}

void IdleWatch::tick()
{
    // Ticks while a question is outstanding are dropped, not queued, so at most one printer
    // question runs.
    if (m_asking || !m_flow.watchWanted())
        return;
    WatchReport report;
    try {
        const Supplies supplies = readSupplies();
        report.paperLeft = supplies.paperLeft;
        report.limitReached = supplies.limitReached();
    } catch (const std::exception &e) {
        AddLog(std::string("Idle watch: ") + e.what(), true);
        // A failed supplies read skips this tick's report entirely.
        return;
    }
    if (!m_askPrinter) {
        m_flow.watchReport(report);
        return;
    }
    // The printer may take seconds to answer: it is asked off the UI thread, and the
    // layers live as long as the question does.
    m_asking = true;
    auto *watcher = new QFutureWatcher<PrinterHealth>(this);
    // The report is captured by value and mutable so the printer's reading can be added before it
    // goes to the flow.
    connect(watcher, &QFutureWatcher<PrinterHealth>::finished, this, [this, watcher, report]() mutable {
        watcher->deleteLater();
        m_asking = false;
        const PrinterHealth health = watcher->result();
        if (!health.resumed.empty())
            AddLog(health.resumed, true);
        report.printer = health.reading();
        m_printerWords = report.printer->stateWords;
        m_printerSupplies = suppliesLine(health.supplies, health.mediaLeft);
        m_flow.watchReport(report);
        if (health.canPrint() && m_printerReady)
            m_printerReady();
    });
    watcher->setFuture(
        QtConcurrent::run([printers = m_printers, queues = m_queues, printer = m_printer, resume = m_resume] {
            try {
                return checkPrinterHealth(*printers, queues.get(), printer, resume);
            } catch (const std::exception &e) {
                AddLog(std::string("Idle watch: ") + e.what(), true);
                // A thrown check becomes an Offline answer, so the finished handler still runs,
                // clears m_asking and reports.
                return PrinterHealth{printer_status::Offline, {}};
            }
        }));
}

} // namespace velano::booth
