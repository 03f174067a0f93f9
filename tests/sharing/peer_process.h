#pragma once

#include <QJsonObject>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace velano::testing {

// A peer program started by a test (an SMTP or HTTP server): started with its standard
// output on a pipe, ready once it printed a line starting with "READY"; stopped
// (standard input closed, then SIGTERM, then SIGKILL) when the object goes.
class PeerProcess {
public:
    PeerProcess(const std::vector<std::string> &argv, std::chrono::milliseconds readyTimeout);
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    const std::string &readyLine() const { return m_readyLine; }

private:
    int m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_readyLine;
};

// The Debian Python that has python3-aiosmtpd.
inline const char *kSystemPython = "/usr/bin/python3";
std::string peerScript(const std::string &name); // tests/sharing/peers/<name>

// A loopback address of its own (127.x.y.z) so that fixed ports (465, 587) do not meet
// another test's server.
std::string randomLoopbackAddress();
// True when port can be bound on address right now.
bool canBind(const std::string &address, int port);
int freePort(const std::string &address);

QJsonObject readJson(const std::filesystem::path &file);
// The files of a folder whose names start with prefix and end with suffix, sorted by number.
std::vector<std::filesystem::path> recorded(const std::filesystem::path &folder, const std::string &prefix,
                                            const std::string &suffix);

} // namespace velano::testing
