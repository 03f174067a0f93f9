#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

namespace velano {

// Wall-clock time reaches the logic through this, so tests and replays can run on a
// virtual clock (a new day for the log, midnight for the counters, the service code).
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

Clock &clock();
// Installs a replacement for the whole process; nullptr restores the system clock.
void setClock(std::shared_ptr<Clock> replacement);

// A clock that stands still until it is moved.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point start) : m_now(start) {}
    std::chrono::system_clock::time_point now() const override { return m_now; }
    void set(std::chrono::system_clock::time_point t) { m_now = t; }
    void advance(std::chrono::system_clock::duration d) { m_now += d; }

private:
    std::chrono::system_clock::time_point m_now;
};

// Local time as the fields the formats below use.
struct LocalTime {
    int year, month, day, hour, minute, second;
};
LocalTime toLocal(std::chrono::system_clock::time_point t);
std::chrono::system_clock::time_point fromLocal(const LocalTime &local);
// The fields as a struct tm, daylight saving time left to the system (tm_isdst -1).
std::tm toTm(const LocalTime &local);

// The date and time texts of the system, in local time:
std::string formatDate(std::chrono::system_clock::time_point t);   // "dd.mm.yyyy"
std::string formatTime(std::chrono::system_clock::time_point t);   // "hh:nn:ss"
std::string formatDdMmYy(std::chrono::system_clock::time_point t); // "ddmmyy"
std::string formatStamp(std::chrono::system_clock::time_point t);  // "yyyymmddhhnnss"
std::string formatMmDd(std::chrono::system_clock::time_point t);   // "mmdd"

// Whole days since 30 December 1899 of the local date (1 January 2024 is 45292).
int windowsDayNumber(std::chrono::system_clock::time_point t);

} // namespace velano
