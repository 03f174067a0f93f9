#pragma once

#include "outbox.h"
#include "outbox_pass.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

namespace velano::sharing {

// The booth's background sender: every interval it runs a pass over the outbox on the
// thread pool (never two at once) and reports it by passed() on the thread that made it.
// The first pass runs at once, so sends left from before a restart go out when the
// network is there.
class OutboxWorker final : public QObject {
    Q_OBJECT
public:
    OutboxWorker(Outbox outbox, OutboxSettings settings, std::chrono::milliseconds interval, QObject *parent = nullptr);
    ~OutboxWorker() override;

    void start();
    // The entries as they are on disk now (a directory read: quick).
    OutboxSummary summary() const;

signals:
    void passed(const velano::sharing::PassResult &result);

private:
    void runPass();

    Outbox m_outbox;
    OutboxSettings m_settings;
    QTimer m_timer;
    std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
};

} // namespace velano::sharing
