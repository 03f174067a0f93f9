/*
 * Finds and kills a program's running processes through /proc. findProgramProcesses resolves a
 * path argument once. It then checks each numeric /proc entry other than itself, by executable
 * link or by name, and drops zombies. killProgramProcesses sends SIGKILL to each match, then
 * repeats the same search every 5 ms until nothing matches or the wait runs out.
 */
#include "program_processes.h"

#include "text.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace velano::signpad {
namespace fs = std::filesystem;
namespace {

std::string dropExe(std::string name)
{
    // The suffix test ignores case: "KVSIGN.EXE" becomes "KVSIGN".
    if (endsWith(toLowerAscii(name), ".exe"))
        name.resize(name.size() - 4);
    return name;
}

std::string executableOf(pid_t pid)
{
    std::error_code ec;
    // With an error_code, an unreadable link (another user's process, or one already gone) gives
    // an empty string instead of throwing.
    std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    constexpr std::string_view deleted = " (deleted)"; // replaced by a rebuild while running
    if (endsWith(exe, deleted))
        exe.resize(exe.size() - deleted.size());
    return exe;
}

std::string processName(pid_t pid)
{
    // A missing comm file leaves the name empty, so only the executable check can match.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

bool isZombie(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state letter follows the last ')', because the name in parentheses may itself contain
    // spaces or ')': "7 (a) b) Z …" gives 'Z'. A stat that cannot be read counts as ended.
    const size_t paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z' ||
           line[paren + 2] == 'X';
}

bool matches(pid_t pid, const std::string &program, const std::string &wantedPath)
{
    const std::string exe = executableOf(pid);
    // A path matches only the exact resolved executable; there is no fallback to the process name.
    if (!wantedPath.empty())
        return !exe.empty() && exe == wantedPath;
    const std::string wanted = dropExe(program);
    if (!exe.empty() && equalsNoCase(dropExe(fs::path(exe).filename().string()), wanted))
        return true;
    return equalsNoCase(dropExe(processName(pid)), wanted);
}

} // namespace

std::vector<pid_t> findProgramProcesses(const std::string &program)
{
    std::string wantedPath;
    // A slash marks a path. weakly_canonical turns a relative path or symlink into the absolute
    // form the exe link shows; on error the text is used as given.
    if (program.find('/') != std::string::npos) {
        std::error_code ec;
        wantedPath = fs::weakly_canonical(program, ec).string();
        if (ec)
            wantedPath = program;
    }
    std::vector<pid_t> found;
    const pid_t self = ::getpid();
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Non-numeric entries such as "self" parse as -1 and are skipped.
        const int pid = parseInt(name, -1);
        if (pid <= 0 || pid == self)
            continue;
        if (matches(pid, program, wantedPath) && !isZombie(pid))
            found.push_back(pid);
    }
    return found;
}

bool killProgramProcesses(const std::string &program, int waitMs)
{
    bool ended = false;
    for (pid_t pid : findProgramProcesses(program))
        ended = ::kill(pid, SIGKILL) == 0 || ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Returns at the deadline even when processes remain; the result reports only whether a kill
    // succeeded.
    while (!findProgramProcesses(program).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ended;
}

} // namespace velano::signpad
