/*
 * Simulates the booth's timers on a ManualClock: start schedules a timer one interval from now,
 * and advance fires due timers one by one in due and start order until none is due by the target.
 */
#include "virtual_timers.h"

#include <algorithm>

namespace velano::booth {

void VirtualTimers::start(TimerId id, std::chrono::milliseconds interval)
{
    Timer &t = m_timers[static_cast<int>(id)];
    t.running = true;
    // A 1 ms floor keeps advance's loop from firing a zero-interval timer forever.
    t.interval = std::max(interval, std::chrono::milliseconds(1));
    t.due = m_clock.now() + t.interval;
    t.order = m_nextOrder++;
}

void VirtualTimers::stop(TimerId id)
{
    m_timers[static_cast<int>(id)].running = false;
}

void VirtualTimers::advance(std::chrono::milliseconds duration, const std::function<void(TimerId)> &fire)
{
    const auto target = m_clock.now() + duration;
    for (;;) {
        int next = -1;
        for (int i = 0; i < kTimerCount; ++i) {
            const Timer &t = m_timers[i];
            if (!t.running || t.due > target)
                continue;
            if (next < 0 || t.due < m_timers[next].due ||
                (t.due == m_timers[next].due && t.order < m_timers[next].order))
                next = i;
        }
        if (next < 0)
            break;
        Timer &t = m_timers[next];
        m_clock.set(t.due);
        t.due += t.interval;
        // E.g. start A (100 ms), then B (50 ms), and advance 100: B fires at 50, then at 100 A
        // fires before B, whose order was renewed.
        t.order = m_nextOrder++;
        fire(static_cast<TimerId>(next));
    }
    m_clock.set(target);
}

} // namespace velano::booth
