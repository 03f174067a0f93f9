/*
 * Starts and stops private peers for the platform tests: a temporary folder, child processes, a
 * session D-Bus daemon, an ippeveprinter-based photo printer and a cupsd of its own. Each peer
 * listens on a loopback port taken from freeLoopbackPort, and its constructor returns only once
 * that port accepts connections, throwing otherwise. PrivateCupsd also points this process's CUPS
 * client at itself until it is destroyed, so queues added through lpadmin and later libcups
 * lookups reach the same scheduler. The test printer hands received jobs back as .env and .doc
 * file pairs in its out folder, read by jobs().
 */
#include "platform/cups_peers.h"

#include "support/run.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace velano::testing {
namespace fs = std::filesystem;

namespace {

// VELANO_SOURCE_DIR is a build-time path, so fixtures are read from the source tree rather than
// the build folder.
std::string fixture(const std::string &name)
{
    return std::string(VELANO_SOURCE_DIR) + "/tests/fixtures/" + name;
}

bool portAccepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

void writeText(const fs::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

PeerFolder::PeerFolder()
{
    // mkdtemp rewrites the XXXXXX in place, so the string itself holds the created folder's name
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "velano-peers-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    // Mode 0755, so other users can enter and read the folder while only the owner writes.
    fs::permissions(m_path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

PeerFolder::~PeerFolder()
{
    std::error_code error;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(m_path, error);
}

// Binding with port 0 (the zeroed address) lets the kernel choose a free port, which getsockname
// then reads back; the socket is closed so the child can bind it.
int freeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("no free loopback port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// Polls every 50 ms; once the deadline has passed it returns false without checking again, and a
// zero timeout still checks once.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

ChildProcess::ChildProcess(const std::vector<std::string> &argv, const std::map<std::string, std::string> &extraEnv,
                           const fs::path &logFile)
{
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // A process group of its own, apart from the test's.
        setpgid(0, 0);
        // stdout and stderr both go to the truncated log file, and stdin reads /dev/null, so the
        // child never waits on the terminal.
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, 0);
        // Set only in the child, overriding any inherited value of the same name.
        for (const auto &[name, value] : extraEnv)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char *> args;
        for (const std::string &arg : argv)
            args.push_back(const_cast<char *>(arg.c_str()));
        args.push_back(nullptr);
        // execvp searches PATH; if it fails, _exit(127) ends the child without running the
        // parent's exit handlers.
        execvp(args[0], args.data());
        _exit(127);
    }
}

// SIGTERM first, then up to 100 non-blocking checks 20 ms apart (about 2 s); if the child is still
// running it gets SIGKILL and a blocking wait, so it is always reaped.
ChildProcess::~ChildProcess()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
}

PrivateDbus::PrivateDbus()
{
    // With --fork the daemon prints its address and then its pid, one per line, which are read in
    // that order.
    const RunResult result = run({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"});
    std::istringstream lines(result.out);
    std::string pid;
    std::getline(lines, m_address);
    std::getline(lines, pid);
    if (result.status != 0 || m_address.empty() || pid.empty())
        throw std::runtime_error("dbus-daemon did not start: " + result.err);
    m_pid = std::stoi(pid);
}

PrivateDbus::~PrivateDbus()
{
    // The pid is the forked daemon's, not a child of this process, so it is only signalled, never
    // waited for.
    if (m_pid > 0)
        kill(m_pid, SIGTERM);
}

TestPhotoPrinter::TestPhotoPrinter(const PrivateDbus &dbus, const fs::path &folder, const std::string &name,
                                   const std::string &attributes)
    : m_folder(folder)
{
    fs::create_directories(m_folder / "out");
    fs::create_directories(m_folder / "spool");
    // With extra attributes, the fixture's text plus a newline and the attributes is written to
    // printer.conf in the folder; otherwise the fixture is used as it stands.
    std::string description = fixture("ippeve-photo-4x6.conf");
    if (!attributes.empty()) {
        std::ifstream in(description, std::ios::binary);
        const std::string base((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        description = (m_folder / "printer.conf").string();
        writeText(description, base + "\n" + attributes + "\n");
    }
    m_port = freeLoopbackPort();
    // "-r off" turns off DNS-SD registration; the environment gives the command script the private
    // bus and the out and control paths.
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"ippeveprinter", "-a", description, "-c", fixture("ippeve-command.sh"), "-d",
                                 (m_folder / "spool").string(), "-p", std::to_string(m_port), "-r", "off", "-n",
                                 "localhost", name},
        std::map<std::string, std::string>{{"DBUS_SYSTEM_BUS_ADDRESS", dbus.address()},
                                           {"VELANO_IPP_OUT", (m_folder / "out").string()},
                                           {"VELANO_IPP_CONTROL", (m_folder / "control").string()}},
        m_folder / "ippeveprinter.log");
    if (!waitUntil([&] { return portAccepts(m_port); }, std::chrono::seconds(15)))
        throw std::runtime_error("ippeveprinter did not start");
}

std::string TestPhotoPrinter::uri() const
{
    return "ipp://127.0.0.1:" + std::to_string(m_port) + "/ipp/print";
}

void TestPhotoPrinter::setControl(const std::string &lines) const
{
    writeText(m_folder / "control", lines);
}

// Each .env file in out is one job, sorted by path; lines are split at their first '=', lines
// without one are skipped, and the document comes from the .doc file with the same stem (empty if
// that file is missing).
std::vector<ReceivedJob> TestPhotoPrinter::jobs() const
{
    std::vector<ReceivedJob> jobs;
    std::vector<fs::path> envFiles;
    for (const auto &entry : fs::directory_iterator(m_folder / "out"))
        if (entry.path().extension() == ".env")
            envFiles.push_back(entry.path());
    std::sort(envFiles.begin(), envFiles.end());
    for (const fs::path &env : envFiles) {
        ReceivedJob job;
        std::ifstream in(env);
        for (std::string line; std::getline(in, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                job.attributes[line.substr(0, eq)] = line.substr(eq + 1);
        std::ifstream doc(fs::path(env).replace_extension(".doc"), std::ios::binary);
        job.document.assign(std::istreambuf_iterator<char>(doc), {});
        jobs.push_back(std::move(job));
    }
    return jobs;
}

bool TestPhotoPrinter::waitForJobs(size_t count, std::chrono::milliseconds timeout) const
{
    // The whole out folder is read again on each 50 ms poll.
    return waitUntil([&] { return jobs().size() >= count; }, timeout);
}

PrivateCupsd::PrivateCupsd(const fs::path &folder, bool debugLog) : m_folder(folder)
{
    for (const char *sub : {"root", "root/ppd", "req", "cache", "state", "tmp", "log"})
        fs::create_directories(m_folder / sub);
    // Filters run as the scheduler's own user; a driver's raster filter keeps its
    // temporary files there.
    fs::permissions(m_folder / "tmp", fs::perms::all | fs::perms::sticky_bit);
    m_port = freeLoopbackPort();
    const fs::path root = m_folder / "root";
    // Listens on the loopback port and on a socket inside the folder; debugLog selects LogLevel
    // debug, which is what puts the driver's option dump in error_log.
    writeText(root / "cupsd.conf", "Listen 127.0.0.1:" + std::to_string(m_port) + "\nListen " +
                                       (m_folder / "sock").string() + "\nLogLevel " + (debugLog ? "debug" : "info") +
                                       "\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                       "</Policy>\n");
    writeText(root / "cups-files.conf",
              "ServerRoot " + root.string() + "\nRequestRoot " + (m_folder / "req").string() + "\nCacheDir " +
                  (m_folder / "cache").string() + "\nStateDir " + (m_folder / "state").string() + "\nTempDir " +
                  (m_folder / "tmp").string() + "\nErrorLog " + (m_folder / "log/error_log").string() + "\nAccessLog " +
                  (m_folder / "log/access_log").string() + "\nPageLog " + (m_folder / "log/page_log").string() +
                  "\nFileDevice Yes\nSandboxing Relaxed\n");
    // -f keeps cupsd in the foreground, so the pid ChildProcess holds is cupsd itself and its
    // destructor stops the scheduler.
    m_process =
        std::make_unique<ChildProcess>(std::vector<std::string>{"cupsd", "-f", "-c", (root / "cupsd.conf").string(),
                                                                "-s", (root / "cups-files.conf").string()},
                                       std::map<std::string, std::string>{}, m_folder / "cupsd.log");
    if (!waitUntil([&] { return portAccepts(m_port); }, std::chrono::seconds(15)))
        throw std::runtime_error("cupsd did not start");
    // The environment variable covers child commands, and cupsSetServer covers libcups calls in
    // this process; the destructor clears both before m_process stops cupsd.
    setenv("CUPS_SERVER", server().c_str(), 1);
    cupsSetServer(server().c_str());
}

PrivateCupsd::~PrivateCupsd()
{
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

fs::path PrivateCupsd::errorLog() const
{
    return m_folder / "log/error_log";
}

std::string PrivateCupsd::server() const
{
    return "localhost:" + std::to_string(m_port);
}

void PrivateCupsd::run(const std::vector<std::string> &command) const
{
    // The server goes right after the command name, e.g. {"lpadmin", "-d", "q"} becomes
    // {"lpadmin", "-h", "localhost:40123", "-d", "q"}; a non-zero exit throws with the command's
    // output.
    std::vector<std::string> argv{command.front(), "-h", server()};
    argv.insert(argv.end(), command.begin() + 1, command.end());
    const RunResult result = testing::run(argv);
    if (result.status != 0)
        throw std::runtime_error(command.front() + " failed: " + result.out + result.err);
}

void PrivateCupsd::addQueue(const std::string &name, const std::string &deviceUri, bool makeDefault) const
{
    // "-m everywhere" builds the queue from the printer's own IPP attributes.
    run({"lpadmin", "-p", name, "-v", deviceUri, "-m", "everywhere", "-E"});
    if (makeDefault)
        run({"lpadmin", "-d", name});
    // A queue just made may not describe its papers yet: wait until it does.
    const bool ready = waitUntil(
        [&] {
            // Each poll looks the queue up afresh and frees both the dest and its info before
            // returning.
            cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
            if (!dest)
                return false;
            bool ok = false;
            if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
                cups_size_t size{};
                ok = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
                cupsFreeDestInfo(info);
            }
            cupsFreeDests(1, dest);
            return ok;
        },
        std::chrono::seconds(15));
    if (!ready)
        throw std::runtime_error("queue " + name + " did not become ready");
}

fs::path PrivateCupsd::addDriverQueue(const std::string &name, const std::string &model) const
{
    // The backends run as the scheduler's own user, which must be able to write there.
    const fs::path folder = m_folder / "devices";
    fs::create_directories(folder);
    // World-writable, since the file backend writes the .prn file as the scheduler's user.
    fs::permissions(folder, fs::perms::all);
    const fs::path device = folder / (name + ".prn");
    // Returns as soon as lpadmin succeeds, without waiting for the queue to describe its papers.
    run({"lpadmin", "-p", name, "-v", "file://" + device.string(), "-m", model, "-E"});
    return device;
}

fs::path PrivateCupsd::addRasterQueue(const std::string &name, const std::string &driverQueue) const
{
    // Reads the PPD that cupsd keeps under root/ppd by queue name; the driver queue must already
    // exist, and so must the devices folder that addDriverQueue creates.
    std::ifstream in(m_folder / "root/ppd" / (driverQueue + ".ppd"));
    if (!in)
        throw std::runtime_error("no PPD for queue " + driverQueue);
    std::string ppd;
    bool filtered = false;
    for (std::string line; std::getline(in, line);) {
        // Every line starting with *cupsFilter, *cupsFilter2 lines included, is replaced by one
        // line whose "-" program means no filter, so the device file receives the CUPS raster the
        // driver would read.
        if (line.rfind("*cupsFilter", 0) == 0) {
            if (!filtered)
                ppd += "*cupsFilter: \"application/vnd.cups-raster 0 -\"\n";
            filtered = true;
            continue;
        }
        ppd += line + "\n";
    }
    const fs::path ppdFile = m_folder / (name + ".ppd");
    writeText(ppdFile, ppd);
    const fs::path device = m_folder / "devices" / (name + ".ras");
    // -P gives the rewritten PPD, so the twin shares the driver queue's papers and options.
    run({"lpadmin", "-p", name, "-v", "file://" + device.string(), "-P", ppdFile.string(), "-E"});
    return device;
}

} // namespace velano::testing
