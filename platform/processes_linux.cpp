#include "processes.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace velano {
namespace fs = std::filesystem;

namespace {

std::string normalised(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

// Every process of this machine with the path of its executable.
std::vector<std::pair<pid_t, std::string>> processTable()
{
    std::vector<std::pair<pid_t, std::string>> table;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::error_code linkError;
        const fs::path exe = fs::read_symlink(it->path() / "exe", linkError);
        if (!linkError)
            table.emplace_back(static_cast<pid_t>(std::stol(name)), exe.string());
    }
    return table;
}

QStringList arguments(const std::vector<std::string> &argv)
{
    QStringList list;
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
                             process->deleteLater();
                             finished(status == QProcess::NormalExit ? std::optional<int>(exitCode) : std::nullopt);
                         });
        process->start();
        if (!process->waitForStarted(5000)) {
            delete process;
            return false;
        }
        return true;
    }

    bool isRunning(const std::string &name) override
    {
        for (const auto &[pid, exe] : processTable())
            if (processNameMatches(name, exe))
                return true;
        return false;
    }

    bool terminate(const std::string &name) override
    {
        bool result = false;
        bool matched = false;
        for (const auto &[pid, exe] : processTable()) {
            if (pid == getpid() || !processNameMatches(name, exe))
                continue;
            matched = true;
            result = ::kill(pid, SIGKILL) == 0;
        }
        return matched && result;
    }
};

} // namespace

bool processNameMatches(const std::string &wanted, const std::string &executablePath)
{
    const std::string want = normalised(wanted);
    // The kernel marks a replaced executable " (deleted)"; it is still the same program.
    std::string path = executablePath;
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return want == normalised(path) || want == normalised(fs::path(path).filename().string());
}

std::unique_ptr<Processes> makeProcesses()
{
    return std::make_unique<LinuxProcesses>();
}

} // namespace velano
