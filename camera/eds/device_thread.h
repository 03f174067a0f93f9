#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace velano::eds::detail {

// A camera's own thread: device calls queue up here and run one at a time. post() hands a
// job over and returns; call() waits for the job's result (run inline when already on the
// thread, so a job may call back into its own device). Destruction drops jobs not yet
// started and joins.
class DeviceThread {
public:
    DeviceThread();
    ~DeviceThread();
    DeviceThread(const DeviceThread &) = delete;
    DeviceThread &operator=(const DeviceThread &) = delete;

    void post(std::function<void()> job);
    bool onThread() const { return std::this_thread::get_id() == m_id; }
    // True once destruction began: long jobs use it to give up early.
    bool stopping() const;

    template <class F> auto call(F f) -> decltype(f())
    {
        using R = decltype(f());
        if (onThread())
            return f();
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        auto result = task->get_future();
        post([task] { (*task)(); });
        return result.get();
    }

private:
    // Shared with the thread, so a device released by its own last job can go away while
    // that job finishes (the thread is then detached and ends by itself).
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool stop = false;
    };
    static void run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
    std::thread::id m_id;
};

} // namespace velano::eds::detail
