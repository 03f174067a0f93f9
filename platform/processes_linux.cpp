/*
 * Looks up processes by reading a /proc tree, and starts helper programs through QProcess.
 * listProcesses reads each numeric directory's exe link, comm and stat into a ProcessInfo. Wanted
 * prepares the requested name or path once, and findMatching filters the list with it, dropping
 * the caller and ended processes. findProcesses, processMatches and endProcesses all go through
 * Wanted, and LinuxProcesses builds isRunning and terminate on findProcesses, so every look-up
 * follows the same matching rules.
 */
#include "processes.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

namespace velano {
namespace fs = std::filesystem;

namespace {

std::string lowered(std::string text)
{
    // The lambda takes unsigned char, so bytes above 127 reach tolower as valid values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Lower case, without a ".exe" suffix: the form both sides of a comparison take.
std::string normalised(const std::string &name)
{
    std::string result = lowered(name);
    // Needs more than four characters, so a bare ".exe" stays as it is.
    if (result.size() > 4 && result.compare(result.size() - 4, 4, ".exe") == 0)
        result.resize(result.size() - 4);
    return result;
}

// What a look-up asks for, prepared once for a whole scan.
struct Wanted {
    bool isPath = false;
    std::string text; // normalised name or path

    explicit Wanted(const std::string &program)
    {
        // Any slash makes the request a path, a relative one too.
        isPath = program.find('/') != std::string::npos;
        if (!isPath) {
            text = normalised(program);
            return;
        }
        // The executable link is always the real path: a program named through a linked
        // folder is the same file.
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(program, ec);
        // Links are resolved in the part of the path that exists; on an error, the path is
        // compared as given.
        text = normalised(ec ? program : real.string());
    }

    bool matches(const ProcessInfo &process) const
    {
        // An empty request matches nothing.
        if (text.empty())
            return false;
        if (isPath)
            return !process.executable.empty() && normalised(process.executable) == text;
        if (!process.executable.empty())
            return normalised(fs::path(process.executable).filename().string()) == text;
        // The kernel keeps the first 15 characters of a program's name.
        return !process.name.empty() && normalised(process.name) == text.substr(0, 15);
    }
};

std::string firstLine(const fs::path &file)
{
    // A missing or unreadable file gives an empty line.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The state letter after the name in "pid (name) S ...": Z (zombie) and X (dead) have ended.
bool hasEnded(const fs::path &processDir)
{
    const std::string stat = firstLine(processDir / "stat");
    // The last ')' is used because the name in parentheses may itself contain one; the state
    // letter sits two characters after it, past the space.
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size())
        return true; // gone while being read
    return stat[paren + 2] == 'Z' || stat[paren + 2] == 'X';
}

std::vector<pid_t> findMatching(const Wanted &wanted, const std::string &procRoot)
{
    std::vector<pid_t> found;
    const pid_t self = getpid();
    for (const ProcessInfo &process : listProcesses(procRoot))
        if (process.pid != self && !process.ended && wanted.matches(process))
            found.push_back(process.pid);
    return found;
}

QStringList arguments(const std::vector<std::string> &argv)
{
    QStringList list;
    // argv[0] is the program; only the rest become arguments.
    for (size_t i = 1; i < argv.size(); ++i)
        list << QString::fromStdString(argv[i]);
    return list;
}

class LinuxProcesses final : public Processes {
public:
    bool start(const std::vector<std::string> &argv) override
    {
        if (argv.empty())
            return false;
        return QProcess::startDetached(QString::fromStdString(argv[0]), arguments(argv));
    }

    bool startWatched(const std::vector<std::string> &argv, Finished finished) override
    {
        if (argv.empty())
            return false;
        // Owned by its own finished handler; a helper still running when the booth ends
        // keeps running, as any started program would.
        auto *process = new QProcess();
        process->setProgram(QString::fromStdString(argv[0]));
        process->setArguments(arguments(argv));
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(process, &QProcess::finished, process,
                         [process, finished](int exitCode, QProcess::ExitStatus status) {
                             // deleteLater, because the process cannot be deleted inside its own
                             // signal.
                             process->deleteLater();
                             finished(status == QProcess::NormalExit ? std::optional<int>(exitCode) : std::nullopt);
                         });
        process->start();
        // Deleting a process that failed to start also removes the connection, so finished is
        // never called for it.
        if (!process->waitForStarted(5000)) {
            delete process;
            return false;
        }
        return true;
    }

    bool isRunning(const std::string &program) override { return !findProcesses(program).empty(); }

    bool terminate(const std::string &program) override
    {
        bool result = false;
        const std::vector<pid_t> found = findProcesses(program);
        for (pid_t pid : found)
            result = ::kill(pid, SIGKILL) == 0;
        return !found.empty() && result;
    }
};

} // namespace

std::vector<ProcessInfo> listProcesses(const std::string &procRoot)
{
    std::vector<ProcessInfo> table;
    std::error_code ec;
    // An error while iterating ends the scan, and the processes read so far are returned.
    for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.empty() || !std::all_of(entry.begin(), entry.end(), ::isdigit))
            continue;
        ProcessInfo process;
        process.pid = static_cast<pid_t>(std::stol(entry));
        std::error_code linkError;
        // An unreadable link leaves executable empty, and Wanted then compares the short name.
        process.executable = fs::read_symlink(it->path() / "exe", linkError).string();
        // The kernel marks an executable replaced on disk " (deleted)"; it is still the
        // program that was started.
        const std::string deleted = " (deleted)";
        if (process.executable.size() > deleted.size() &&
            process.executable.compare(process.executable.size() - deleted.size(), deleted.size(), deleted) == 0)
            process.executable.resize(process.executable.size() - deleted.size());
        process.name = firstLine(it->path() / "comm");
        // A process that disappears between listing and reading its stat counts as ended.
        process.ended = hasEnded(it->path());
        table.push_back(std::move(process));
    }
    return table;
}

bool processMatches(const std::string &program, const ProcessInfo &process)
{
    return Wanted(program).matches(process);
}

std::vector<pid_t> findProcesses(const std::string &program, const std::string &procRoot)
{
    return findMatching(Wanted(program), procRoot);
}

bool endProcesses(const std::string &program, std::chrono::milliseconds wait)
{
    const Wanted wanted(program);
    bool ended = false;
    for (pid_t pid : findMatching(wanted, "/proc"))
        ended = ::kill(pid, SIGKILL) == 0 || ended;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Rescans every 5 ms until no match remains, zombies not counting, or until the deadline
    // passes; the result does not show whether the processes are gone.
    while (!findMatching(wanted, "/proc").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ended;
}

std::unique_ptr<Processes> makeProcesses()
{
    return std::make_unique<LinuxProcesses>();
}

} // namespace velano
