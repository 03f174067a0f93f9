/*
 * Gives each QThread one Dispatcher, made on first request and kept in a locked map until that
 * thread finishes. post() emits a queued signal, so the job runs later in the event loop of that
 * thread.
 */
#include "dispatcher.h"

#include <QThread>

#include <map>
#include <mutex>

Q_DECLARE_METATYPE(std::function<void()>)

namespace velano::eds::detail {

Dispatcher::Dispatcher()
{
    // Registering the type lets the queued connection copy the std::function argument into the
    // event.
    qRegisterMetaType<std::function<void()>>();
    connect(this, &Dispatcher::pending, this, &Dispatcher::run, Qt::QueuedConnection);
}

Dispatcher *Dispatcher::forCurrentThread()
{
    static std::mutex mutex;
    static std::map<QThread *, Dispatcher *> dispatchers;
    std::lock_guard lock(mutex);
    QThread *thread = QThread::currentThread();
    auto found = dispatchers.find(thread);
    if (found != dispatchers.end())
        return found->second;
    auto *dispatcher = new Dispatcher; // lives in the calling thread
    dispatchers[thread] = dispatcher;
    // When the thread finishes, its map entry is erased and the dispatcher is deleted, so a later
    // request finds no stale entry.
    QObject::connect(thread, &QThread::finished, [thread, dispatcher] {
        std::lock_guard lock(mutex);
        dispatchers.erase(thread);
        dispatcher->deleteLater();
    });
    return dispatcher;
}

void Dispatcher::post(std::function<void()> job)
{
    emit pending(std::move(job));
}

void Dispatcher::run(const std::function<void()> &job)
{
    job();
}

} // namespace velano::eds::detail
