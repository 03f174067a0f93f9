#pragma once

#include "effects.h"

#include "clock.h"

#include <array>
#include <chrono>
#include <functional>

namespace velano::booth {

// The booth's timers on a virtual clock, for tests and replays: time moves only when
// advanced, and expiries fire in time order (equal times in the order the timers were
// started), each moving the clock to its own moment first.
class VirtualTimers {
public:
    explicit VirtualTimers(ManualClock &clock) : m_clock(clock) {}

    void start(TimerId id, std::chrono::milliseconds interval);
    void stop(TimerId id);
    bool running(TimerId id) const { return m_timers[static_cast<int>(id)].running; }

    // Moves the clock forward by the duration, calling fire for each expiry on the way.
    // fire may start and stop timers; a timer it restarts counts from that moment.
    void advance(std::chrono::milliseconds duration, const std::function<void(TimerId)> &fire);

private:
    struct Timer {
        bool running = false;
        std::chrono::milliseconds interval{0};
        std::chrono::system_clock::time_point due;
        unsigned long long order = 0;
    };
    ManualClock &m_clock;
    std::array<Timer, kTimerCount> m_timers{};
    unsigned long long m_nextOrder = 0;
};

} // namespace velano::booth
