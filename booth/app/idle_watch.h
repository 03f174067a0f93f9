#pragma once

#include "print_queues.h"
#include "printers.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace velano::booth {

class BoothFlow;

// The booth's idle watch: every few seconds ("printer_watch_seconds", default 5) while
// the flow wants it, the paper count and the print limit are read afresh and, with
// "printer_watch" 1 (the default), the default printer is asked on a worker thread
// whether it can print; a stopped CUPS queue is resumed with "printer_resume" 1 (the
// default). What it finds goes to BoothFlow::watchReport. Without printers (tests that
// pass none) only the counts are watched.
class IdleWatch final : public QObject {
    Q_OBJECT
public:
    IdleWatch(BoothFlow &flow, std::shared_ptr<Printers> printers, std::shared_ptr<PrintQueues> queues,
              QObject *parent = nullptr);
    ~IdleWatch() override;

    // Reads the settings and starts the timer.
    void start();
    void stop();
    // Called on the UI thread whenever the printer's answer was that it can print.
    void setPrinterReady(std::function<void()> ready) { m_printerReady = std::move(ready); }
    // The state words of the printer's last answer ("" when it was fine or not asked).
    const std::string &printerWords() const { return m_printerWords; }
    // Its supplies and prints left as the last answer gave them ("Ribbon 8%, paper 412 left").
    const std::string &printerSupplies() const { return m_printerSupplies; }

private:
    void tick();

    BoothFlow &m_flow;
    std::shared_ptr<Printers> m_printers;
    std::shared_ptr<PrintQueues> m_queues;
    QTimer *m_timer;
    std::string m_printer;
    bool m_askPrinter = false;
    bool m_resume = false;
    bool m_asking = false;
    std::string m_printerWords;
    std::string m_printerSupplies;
    std::function<void()> m_printerReady;
};

} // namespace velano::booth
