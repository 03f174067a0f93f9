#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace velano::testing {

// Watches the thread's event loop from construction on: the longest time it went without
// running a 10 ms timer. A call that holds the thread shows as a gap as long as the call.
class LoopWatch {
public:
    LoopWatch()
    {
        m_sinceTick.start();
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_tick.start(10);
    }
    qint64 longestGapMs() const { return std::max(m_longest, m_sinceTick.elapsed()); }

private:
    QElapsedTimer m_sinceTick;
    QTimer m_tick;
    qint64 m_longest = 0;
};

} // namespace velano::testing
