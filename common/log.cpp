#include "log.h"

#include "clock.h"
#include "paths.h"
#include "text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace velano {
namespace {

std::mutex g_logMutex;

// Control characters other than tab and the line breaks some messages carry (the bytes
// of a damaged file, say) are written as \xNN, so the log stays readable text.
std::string printable(const std::string &message)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        unsigned code = 0x100; // not a control character
        if (byte < 0x20 || byte == 0x7F)
            code = byte;
        else if (byte == 0xC2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) < 0xA0 &&
                 static_cast<unsigned char>(message[i + 1]) >= 0x80)
            code = static_cast<unsigned char>(message[++i]); // U+0080..U+009F
        if (code == 0x100 || code == '\t' || code == '\r' || code == '\n') {
            out += message[i];
            continue;
        }
        out += "\\x";
        out += hex[code >> 4];
        out += hex[code & 15];
    }
    return out;
}

LogFailures g_failures; // guarded by g_logMutex

void appendLine(const std::string &line, std::chrono::system_clock::time_point now)
{
    const auto folder = resolvePath("logs");
    ensureFolder(folder);
    const auto file = folder / (formatDdMmYy(now) + ".txt");
    std::lock_guard lock(g_logMutex);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out)
        throw std::runtime_error("cannot open log " + file.string() + ": " + std::strerror(errno));
    out << utf8ToCp1250(printable(line)) << "\r\n";
    out.flush();
    if (!out)
        throw std::runtime_error("cannot write log " + file.string() + ": " + std::strerror(errno));
}

// Every failure of a write ends here: the line is lost, the reason kept.
void remember(const char *reason) noexcept
{
    try {
        std::lock_guard lock(g_logMutex);
        ++g_failures.count;
        g_failures.lastReason = reason;
    } catch (const std::exception &) {
        // Out of memory for the reason too: the previous one stays.
    }
}

template <typename Compose> void writeLine(Compose compose) noexcept
{
    try {
        const auto now = clock().now();
        appendLine(compose(now), now);
    } catch (const std::exception &error) {
        remember(error.what());
    } catch (...) {
        remember("unknown error");
    }
}

} // namespace

void addtolog(const std::string &message) noexcept
{
    writeLine([&](auto now) { return formatDate(now) + " " + formatTime(now) + " " + message; });
}

void AddLog(const std::string &message, bool force) noexcept
{
    if (!force)
        return;
    writeLine(
        [&](auto now) { return formatDate(now) + "; " + formatTime(now) + "; " + programFilePath() + "; " + message; });
}

LogFailures logFailures()
{
    std::lock_guard lock(g_logMutex);
    return g_failures;
}

} // namespace velano
