#pragma once

#include "download_server_budget.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct MHD_Daemon;

namespace velano::sharing {

// The photo straight to the guest's phone on the local network, read once from
// "options": "download_server" ("1" switches it on; off by default), "download_address"
// (the address it listens on, "0.0.0.0" = every interface), "download_port" (8080),
// "download_host" (the host name the QR code names; empty: the address of
// "download_interface", or of the first interface that is not loopback) and
// "download_hours" (how long a visit's link works, 24).
struct DownloadSettings {
    bool enabled = false;
    std::string address = "0.0.0.0";
    int port = 8080;
    std::string host;
    std::string interfaceName;
    int hours = 24;

    static DownloadSettings read();
};

// An HTTP server over libmicrohttpd, on its own threads: the booth's UI never waits for
// a phone. Each visit gets a random 128-bit token; "/p/<token>" is a small mobile page
// and "/p/<token>/<n>" the visit's n-th file. Nothing else answers but 404: no listing,
// and no part of the URL ever names a file (files are looked up by the token's entry).
// Connections are bounded in all (64) and per client (8), requests per client (120 a
// minute, then 429 and the connection closed, logged once), idle connections close after
// 10 s, a request head larger than 16 KiB is refused, and every request is logged without
// its token.
class DownloadServer {
public:
    // Listens at once; throws std::runtime_error when it cannot (port taken, bad address).
    explicit DownloadServer(const DownloadSettings &settings);
    ~DownloadServer();
    DownloadServer(const DownloadServer &) = delete;
    DownloadServer &operator=(const DownloadServer &) = delete;

    // Makes a visit's files reachable under a new token; returns the URL for the QR code.
    // The same files again (the send page, then the thank-you page) keep their token.
    std::string publish(const std::vector<std::filesystem::path> &files, std::chrono::system_clock::time_point now);
    int port() const { return m_port; }
    // "http://<host>:<port>"
    const std::string &base() const { return m_base; }
    int visits() const; // tokens not yet expired
    // Counts a request of a client (its address) against its budget.
    RequestBudget::Verdict admit(const std::string &client);

    // The request handler's decision, without the network (for tests of the rules).
    struct Answer {
        int status = 404;
        std::string contentType;
        std::string body;           // the page, or "not found"
        std::filesystem::path file; // a file to send instead of body
    };
    Answer answer(const std::string &method, const std::string &url, std::chrono::system_clock::time_point now);

private:
    struct Visit {
        std::string token;
        std::vector<std::filesystem::path> files;
        std::chrono::system_clock::time_point expires;
    };
    const Visit *findVisit(const std::string &token, std::chrono::system_clock::time_point now) const;

    DownloadSettings m_settings;
    int m_port = 0;
    std::string m_base;
    mutable std::mutex m_mutex;
    std::vector<Visit> m_visits;
    RequestBudget m_budget;
    MHD_Daemon *m_daemon = nullptr;
};

// The booth's address for the QR code: the host setting, else the IPv4 address of the
// named interface, else the listening address when it is one address, else the address of
// the first interface that is up and not loopback.
std::string boothAddress(const DownloadSettings &settings);
// The process's download server as the fleet sees it: "off" until one is started, then
// "on http://<address>:<port>" or "fault: <reason>".
std::string downloadServerState();
void setDownloadServerState(const std::string &state);

// "/p/<token>/1" -> "/p/*/1": what the log may say about a request.
std::string withoutToken(const std::string &url);

} // namespace velano::sharing
