/*
 * Appends each line, prefixed by a monotonic timestamp, to the file named by VELANO_TRACE_FILE;
 * the variable is read once and the file opened once in append mode under a mutex, and an unset,
 * empty or unopenable path writes nothing.
 */
#include "trace_file.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace velano {

void appendToTraceFile(const std::string &line)
{
    static const char *const path = std::getenv("VELANO_TRACE_FILE");
    if (!path || !*path)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    static std::FILE *const file = std::fopen(path, "a");
    if (!file)
        return;
    std::fprintf(file, "%lld.%06ld %s\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000, line.c_str());
    std::fflush(file);
}

} // namespace velano
