#pragma once

#include "fleet_status.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace velano::booth {

class BoothFlow;

// The booth on the fleet: with "mqtt_broker" set, its status goes to the broker every
// few seconds when it changed and every minute regardless (FleetPublisher decides).
class FleetReporter final : public QObject {
    Q_OBJECT
public:
    // printerWords: the idle watch's last state words; printerSupplies: the supplies it
    // last heard of.
    FleetReporter(const BoothFlow &flow, std::function<std::string()> printerWords,
                  std::function<std::string()> printerSupplies, QObject *parent = nullptr);
    ~FleetReporter() override;

    void start(const std::string &version);
    void stop();

private:
    void report();

    const BoothFlow &m_flow;
    std::function<std::string()> m_printerWords;
    std::function<std::string()> m_printerSupplies;
    std::unique_ptr<FleetPublisher> m_publisher;
    QTimer *m_timer;
};

} // namespace velano::booth
