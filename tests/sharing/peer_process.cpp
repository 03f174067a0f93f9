/*
 * Helpers that run peer servers as child processes and read the files those peers record.
 * PeerProcess forks and execs the peer with pipes on its standard input and output, then waits for
 * a complete READY line. On destruction it closes standard input, waits, and then escalates to
 * SIGTERM and finally SIGKILL. The socket helpers choose loopback addresses and ports, while
 * readJson and recorded read the peers' numbered output files in numeric order.
 */
#include "peer_process.h"

#include <QFile>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <thread>

namespace velano::testing {
namespace fs = std::filesystem;

PeerProcess::PeerProcess(const std::vector<std::string> &argv, std::chrono::milliseconds readyTimeout)
{
    int in[2], out[2];
    // O_CLOEXEC keeps the pipe ends out of other exec'd programs. dup2 in the child makes copies
    // without that flag, so only fds 0 and 1 reach the peer.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so args[0] must be a full path; if exec fails the child
        // leaves with 127 through _exit, without running the parent's cleanup.
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent closes the child's ends so that reading m_stdout reaches end of file once the
    // peer exits.
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
    const auto deadline = std::chrono::steady_clock::now() + readyTimeout;
    std::string buffer;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{m_stdout, POLLIN, 0};
        // Polling in 100 ms slices lets the deadline be rechecked even while the peer prints
        // nothing.
        if (poll(&fd, 1, 100) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = read(m_stdout, chunk, sizeof chunk);
        // End of file or a read error means the peer went away before READY; the loop ends and the
        // throw below reports what it printed.
        if (n <= 0)
            break;
        buffer.append(chunk, static_cast<size_t>(n));
        const size_t at = buffer.find("READY");
        // The line counts only once its newline has arrived, since READY may be split across
        // reads; m_readyLine keeps the text from READY up to the newline.
        if (at != std::string::npos && buffer.find('\n', at) != std::string::npos) {
            m_readyLine = buffer.substr(at, buffer.find('\n', at) - at);
            return;
        }
    }
    throw std::runtime_error("peer did not start: " + argv.back() + " said: " + buffer);
}

PeerProcess::~PeerProcess()
{
    // Closing stdin first lets a peer that watches its input stop on its own.
    if (m_stdin >= 0)
        close(m_stdin);
    if (m_pid > 0) {
        // The loop makes 300 checks 10 ms apart, about 3 s in all. The peer gets about 1 s to exit
        // by itself, SIGTERM follows at check 100, and SIGKILL comes after the loop. waitpid then
        // reaps the child so no zombie is left.
        for (int i = 0; i < 300; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            if (i == 100)
                kill(m_pid, SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    if (m_stdout >= 0)
        close(m_stdout);
}

std::string peerScript(const std::string &name)
{
    return std::string(VELANO_SOURCE_DIR) + "/tests/sharing/peers/" + name;
}

std::string randomLoopbackAddress()
{
    static std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> part(2, 250);
    return "127." + std::to_string(part(rng)) + "." + std::to_string(part(rng)) + "." + std::to_string(part(rng));
}

bool canBind(const std::string &address, int port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    // The socket is bound and closed at once. True means free at this moment only; ports below
    // 1024 usually need extra rights, which is when callers get false.
    const bool ok = bind(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0;
    close(s);
    return ok;
}

int freePort(const std::string &address)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    // The zeroed sa has port 0, which asks the kernel for any free port, and getsockname reads
    // back the one chosen. After close another process could still take it before the caller
    // binds.
    bind(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(s, reinterpret_cast<sockaddr *>(&sa), &len);
    close(s);
    return ntohs(sa.sin_port);
}

QJsonObject readJson(const fs::path &file)
{
    QFile f(QString::fromStdString(file.string()));
    // A missing or unreadable file gives an empty object, and so does text that is not a JSON
    // object.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

std::vector<fs::path> recorded(const fs::path &folder, const std::string &prefix, const std::string &suffix)
{
    std::vector<std::pair<int, fs::path>> found;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The name must be longer than prefix plus suffix, so a bare "req.json" is skipped.
        // std::stoi reads the digits after the prefix, so "msg12.eml" gives 12, and it throws when
        // no digit follows.
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.emplace_back(std::stoi(name.substr(prefix.size())), entry.path());
    }
    // Sorting by the number puts msg2 before msg10, which sorting by name would not.
    std::sort(found.begin(), found.end());
    std::vector<fs::path> files;
    for (auto &f : found)
        files.push_back(f.second);
    return files;
}

} // namespace velano::testing
