/*
 * Drives the outbox from the booth: a QTimer fires runPass, which starts runOutboxPass on the
 * thread pool unless one is still running. A QFutureWatcher owned by the worker emits passed with
 * the result on the worker's thread. The shared running flag is the only state the pool task and
 * the worker share.
 */
#include "outbox_worker.h"

#include "clock.h"
#include "log.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrent>

namespace velano::sharing {

OutboxWorker::OutboxWorker(Outbox outbox, OutboxSettings settings, std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_outbox(std::move(outbox)), m_settings(settings)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &OutboxWorker::runPass);
}

OutboxWorker::~OutboxWorker() = default;

void OutboxWorker::start()
{
    // The first pass runs at once instead of one interval after start.
    m_timer.start();
    runPass();
}

OutboxSummary OutboxWorker::summary() const
{
    return summarize(m_outbox.list());
}

void OutboxWorker::runPass()
{
    // exchange sets the flag and returns the old value, so a tick during a running pass is
    // skipped.
    if (m_running->exchange(true))
        return;
    auto *watcher = new QFutureWatcher<PassResult>(this);
    connect(watcher, &QFutureWatcher<PassResult>::finished, this, [this, watcher] {
        watcher->deleteLater();
        emit passed(watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run([outbox = m_outbox, settings = m_settings, running = m_running]() -> PassResult {
            PassResult result;
            try {
                result = runOutboxPass(outbox, settings, {}, clock().now());
            } catch (const std::exception &e) {
                // A read-only folder or a broken entry: logged, and tried at the next pass.
                AddLog(std::string("outbox: ") + e.what(), true);
            }
            // Cleared on success and after a caught exception alike, so the next tick can start a
            // pass.
            running->store(false);
            return result;
        }));
}

} // namespace velano::sharing
