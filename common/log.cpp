#include "log.h"

#include "clock.h"
#include "paths.h"
#include "text.h"

#include <fstream>
#include <mutex>
#include <stdexcept>

namespace velano {
namespace {

std::mutex g_logMutex;

void appendLine(const std::string &line, std::chrono::system_clock::time_point now)
{
    const auto folder = resolvePath("logs");
    ensureFolder(folder);
    const auto file = folder / (formatDdMmYy(now) + ".txt");
    std::lock_guard lock(g_logMutex);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out)
        throw std::runtime_error("cannot open log " + file.string());
    out << utf8ToCp1250(line) << "\r\n";
    out.flush();
    if (!out)
        throw std::runtime_error("cannot write log " + file.string());
}

} // namespace

void addtolog(const std::string &message)
{
    const auto now = clock().now();
    appendLine(formatDate(now) + " " + formatTime(now) + " " + message, now);
}

void AddLog(const std::string &message, bool force)
{
    if (!force)
        return;
    const auto now = clock().now();
    appendLine(formatDate(now) + "; " + formatTime(now) + "; " + programFilePath() + "; " + message, now);
}

} // namespace velano
