#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace velano::admin {

// What a job on a worker gave back: its value, or the message of the error it ended with.
template <typename Value> struct JobResult {
    std::optional<Value> value;
    std::string error;
};

// Runs work on a worker thread and done(JobResult) on the owner's thread when it ends, so
// the window keeps turning meanwhile. An exception of the work never leaves the worker: it
// reaches done as the error text. Nothing is delivered once the owner is gone.
template <typename Work, typename Done> void runPatternJob(QObject *owner, Work work, Done done)
{
    using Value = std::invoke_result_t<Work>;
    auto *watcher = new QFutureWatcher<JobResult<Value>>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([work = std::move(work)]() -> JobResult<Value> {
        try {
            return {work(), {}};
        } catch (const std::exception &error) {
            return {std::nullopt, error.what()};
        }
    }));
}

} // namespace velano::admin
