/*
 * Runs posted jobs one at a time on a thread of its own. The owner and the thread share State
 * through a shared pointer. Only the destructor sets stop, and posts made after that are dropped.
 */
#include "device_thread.h"

namespace velano::eds::detail {

DeviceThread::DeviceThread()
    : m_state(std::make_shared<State>()), m_thread([state = m_state] { run(state); }), m_id(m_thread.get_id())
{
}

DeviceThread::~DeviceThread()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
        // Pending jobs are dropped, and run() returns on stop even while jobs remain.
        m_state->jobs.clear();
    }
    m_state->wake.notify_all();
    // A thread cannot join itself, so when a job destroys its own owner the thread is detached and
    // ends once that job returns.
    if (onThread())
        m_thread.detach();
    else if (m_thread.joinable())
        m_thread.join();
}

void DeviceThread::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stop)
            return;
        m_state->jobs.push_back(std::move(job));
    }
    m_state->wake.notify_one();
}

bool DeviceThread::stopping() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->stop;
}

void DeviceThread::run(std::shared_ptr<State> state)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stop || !state->jobs.empty(); });
            if (state->stop)
                return;
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        // The job runs outside the lock, so it may post further jobs without deadlocking.
        job();
    }
}

} // namespace velano::eds::detail
