#pragma once

#include <QObject>

#include <functional>

namespace velano::eds::detail {

// Hands camera events over to one thread: post() may be called from any thread, the job
// runs on the thread the dispatcher belongs to, through a queued signal.
class Dispatcher : public QObject {
    Q_OBJECT
public:
    // The dispatcher of the calling thread, made on first use; it lives as long as the thread.
    static Dispatcher *forCurrentThread();

    void post(std::function<void()> job);

signals:
    void pending(std::function<void()> job);

private:
    Dispatcher();
    void run(const std::function<void()> &job);
};

} // namespace velano::eds::detail
