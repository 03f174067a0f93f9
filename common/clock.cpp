/*
 * Holds the process-wide clock and turns its time points into local calendar fields and the
 * fixed-width date texts of the system. clock() hands out the installed clock, creating a
 * SystemClock on first use or after setClock(nullptr); both calls share one mutex. Every formatter
 * first breaks the instant into LocalTime with localtime_r, so all of them follow the process's
 * time zone.
 */
#include "clock.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace velano {
namespace {

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

std::mutex g_clockMutex;
std::shared_ptr<Clock> g_clock;

// Takes exactly three ints, so formatStamp joins two calls; snprintf cuts anything past 31
// characters to fit the buffer.
std::string printf2(const char *format, int a, int b, int c)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

} // namespace

Clock &clock()
{
    std::lock_guard lock(g_clockMutex);
    if (!g_clock)
        g_clock = std::make_shared<SystemClock>();
    return *g_clock;
}

void setClock(std::shared_ptr<Clock> replacement)
{
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(replacement);
}

LocalTime toLocal(std::chrono::system_clock::time_point t)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    // struct tm counts years from 1900 and months from 0, so both are shifted to calendar numbers
    // here and shifted back in toTm.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::tm toTm(const LocalTime &local)
{
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;
    return tm;
}

std::chrono::system_clock::time_point fromLocal(const LocalTime &local)
{
    std::tm tm = toTm(local);
    // mktime reads the fields as local time and normalises out-of-range ones, so day 32 of January
    // lands on 1 February.
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::string formatDate(std::chrono::system_clock::time_point t)
{
    const LocalTime l = toLocal(t);
    return printf2("%02d.%02d.%04d", l.day, l.month, l.year);
}

std::string formatTime(std::chrono::system_clock::time_point t)
{
    const LocalTime l = toLocal(t);
    return printf2("%02d:%02d:%02d", l.hour, l.minute, l.second);
}

std::string formatDdMmYy(std::chrono::system_clock::time_point t)
{
    const LocalTime l = toLocal(t);
    return printf2("%02d%02d%02d", l.day, l.month, l.year % 100);
}

std::string formatStamp(std::chrono::system_clock::time_point t)
{
    const LocalTime l = toLocal(t);
    // For 5 March 2024 14:07:09 this gives "20240305" followed by "140709".
    return printf2("%04d%02d%02d", l.year, l.month, l.day) + printf2("%02d%02d%02d", l.hour, l.minute, l.second);
}

std::string formatMmDd(std::chrono::system_clock::time_point t)
{
    const LocalTime l = toLocal(t);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d%02d", l.month, l.day);
    return buffer;
}

int windowsDayNumber(std::chrono::system_clock::time_point t)
{
    const LocalTime l = toLocal(t);
    using namespace std::chrono;
    const sys_days date = year{l.year} / month{static_cast<unsigned>(l.month)} / day{static_cast<unsigned>(l.day)};
    // With day 0 on 30 December 1899, 1 January 1900 is day 2.
    const sys_days epoch = year{1899} / December / day{30};
    return static_cast<int>((date - epoch).count());
}

} // namespace velano
