/*
 * Publishes the booth's fleet status. start builds a FleetPublisher from the stored settings,
 * reports once at once and then every 5 seconds on a timer. stop halts the timer before stopping
 * and dropping the publisher, and the destructor calls stop.
 */
#include "fleet_reporter.h"

#include "clock.h"
#include "log.h"

#include <QTimer>

namespace velano::booth {

FleetReporter::FleetReporter(const BoothFlow &flow, std::function<std::string()> printerWords,
                             std::function<std::string()> printerSupplies, QObject *parent)
    : QObject(parent),
      m_flow(flow),
      m_printerWords(std::move(printerWords)),
      m_printerSupplies(std::move(printerSupplies)),
      m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &FleetReporter::report);
}

FleetReporter::~FleetReporter()
{
    stop();
}

void FleetReporter::start(const std::string &version)
{
    const FleetSettings settings = FleetSettings::read();
    // When disabled, no publisher is made and the timer never starts, so report never runs.
    if (!settings.enabled())
        return;
    m_publisher = std::make_unique<FleetPublisher>(makeMqttClient(), settings, version);
    // A publisher that fails to start is logged and dropped.
    if (!m_publisher->start()) {
        AddLog("Fleet status off: " + m_publisher->error(), true);
        m_publisher.reset();
        return;
    }
    AddLog("Fleet status to " + settings.broker + " as " + settings.topic(), true);
    // The first status goes out at once instead of after the first 5 seconds.
    report();
    m_timer->start(5000);
}

void FleetReporter::stop()
{
    // The timer is stopped first so no tick reaches a publisher being reset.
    m_timer->stop();
    if (m_publisher)
        m_publisher->stop();
    m_publisher.reset();
}

void FleetReporter::report()
{
    try {
        m_publisher->offer(takeFleetSnapshot(m_flow, m_printerWords(), m_printerSupplies()), clock().now());
    } catch (const std::exception &e) {
        AddLog(std::string("Fleet status: ") + e.what(), true);
    }
}

} // namespace velano::booth
