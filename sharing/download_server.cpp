/*
 * Serves photos to phones over plain HTTP with libmicrohttpd. publish registers a list of files
 * under a fresh random token and returns the URL for the QR code. Each request is checked against
 * a per-address budget, answered by answer, and logged with its token masked. A visit lasts the
 * configured number of hours; expired visits are dropped on the next publish and ignored by
 * lookups. The visit list is shared between the caller's thread and the daemon's thread under
 * m_mutex, while the displayed server state is a separate global string under its own mutex.
 */
#include "download_server.h"

#include "log.h"
#include "settings.h"
#include "text.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <microhttpd.h>
#include <net/if.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace velano::sharing {
namespace fs = std::filesystem;
namespace {

constexpr size_t kTokenBytes = 16; // 128 bits
// Two hex digits per byte make a token 32 characters long; findVisit rejects any other length
// before comparing.
constexpr size_t kTokenLength = 2 * kTokenBytes;
// Daemon limits: 64 connections in all, 8 per client address, each closed after 10 idle seconds,
// with 16 KiB of memory per connection.
constexpr unsigned kConnections = 64;
constexpr unsigned kConnectionsPerClient = 8;
constexpr unsigned kIdleSeconds = 10;
constexpr size_t kRequestMemory = 16 * 1024;
// The request budget per client address: 120 requests in each 60-second window, counted by
// RequestBudget. The window length is also sent as Retry-After.
constexpr int kRequestsPerClient = 120;
constexpr std::chrono::seconds kBudgetWindow{60};
constexpr const char *kNotFound = "not found";

std::string newToken()
{
    unsigned char bytes[kTokenBytes];
    // Tokens come from OpenSSL's random generator; if it cannot supply bytes, publish throws and
    // no visit is stored.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for a download token");
    static const char *hex = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        // High nibble first, so byte 165 becomes "a5".
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

std::string contentTypeOf(const fs::path &file)
{
    // The extension is compared in lower case, so "IMG.JPG" is served as image/jpeg; any unknown
    // extension goes out as application/octet-stream.
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".png")
        return "image/png";
    if (ext == ".mp4")
        return "video/mp4";
    return "application/octet-stream";
}

std::string htmlEscape(const std::string &text)
{
    std::string out;
    // The single quote passes through unchanged; every attribute built in visitPage is delimited
    // by double quotes.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The phone's page: each file shown, each with a download button. Relative links, so
// the token appears only in the address the QR code gave.
std::string visitPage(const std::string &token, const std::vector<fs::path> &files)
{
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"pl\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<meta name=\"referrer\" content=\"no-referrer\"><title>Twoje zdjęcie</title><style>"
        "body{margin:0;font-family:sans-serif;background:#111;color:#eee;text-align:center}"
        "h1{font-size:1.4em;margin:18px 12px}"
        ".item{margin:0 12px 28px}.item img{width:100%;height:auto;border-radius:8px;display:block}"
        ".btn{display:block;margin:12px auto 0;padding:16px;border-radius:28px;background:#e0457b;color:#fff;"
        "font-size:1.15em;font-weight:bold;text-decoration:none}"
        "</style></head><body><h1>Twoje zdjęcie</h1>\n";
    for (size_t i = 0; i < files.size(); ++i) {
        // The page URL "/p/<token>" has no trailing slash, so the relative link "<token>/2"
        // resolves to "/p/<token>/2".
        const std::string href = token + "/" + std::to_string(i + 1);
        const std::string name = htmlEscape(files[i].filename().string());
        page += "<div class=\"item\">";
        // Only images get a preview picture; a video gets just its download button.
        if (contentTypeOf(files[i]).rfind("image/", 0) == 0)
            page += "<img src=\"" + href + "\" alt=\"" + name + "\">";
        page += "<a class=\"btn\" href=\"" + href + "\" download=\"" + name + "\">Pobierz " +
                (files.size() > 1 ? std::to_string(i + 1) : std::string()) + "</a></div>\n";
    }
    return page + "</body></html>\n";
}

std::string clientOf(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // An unknown address is reported as "?", and that string also keys the request budget for
    // every such client.
    if (!info || !info->client_addr)
        return "?";
    char text[INET6_ADDRSTRLEN] = {};
    if (info->client_addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(info->client_addr)->sin_addr, text, sizeof text);
    else if (info->client_addr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(info->client_addr)->sin6_addr, text, sizeof text);
    // Any other address family leaves text empty, so the client becomes an empty string.
    return text;
}

MHD_Response *responseFor(const DownloadServer::Answer &a)
{
    if (!a.file.empty()) {
        // A file answer is streamed from an open descriptor, and only regular files are served.
        // Any failure returns nullptr, and onRequest then falls back to the "not found" body.
        const int fd = ::open(a.file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            return MHD_create_response_from_fd64(static_cast<uint64_t>(st.st_size), fd); // closes fd
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    // MUST_COPY lets the response outlive the Answer whose body it was built from.
    return MHD_create_response_from_buffer(a.body.size(), const_cast<char *>(a.body.data()), MHD_RESPMEM_MUST_COPY);
}

// A client over its budget: 429 and the connection closed. Only the first refusal of its
// window is logged, so a flood cannot fill the log.
MHD_Result refuse(MHD_Connection *connection, const std::string &client, RequestBudget::Verdict verdict)
{
    static const char body[] = "too many requests";
    MHD_Response *response =
        MHD_create_response_from_buffer(sizeof body - 1, const_cast<char *>(body), MHD_RESPMEM_PERSISTENT);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, "Content-Type", "text/plain");
    MHD_add_response_header(response, "Retry-After", std::to_string(kBudgetWindow.count()).c_str());
    MHD_add_response_header(response, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(connection, 429, response);
    // This drops only this function's reference; the queued response stays with the connection
    // until it is sent.
    MHD_destroy_response(response);
    if (verdict == RequestBudget::Verdict::FirstRefused)
        AddLog("download: more than " + std::to_string(kRequestsPerClient) + " requests a minute from " + client +
                   ", refused (429) for the rest of the minute",
               true);
    return queued;
}

MHD_Result onRequest(void *self, MHD_Connection *connection, const char *url, const char *method, const char *,
                     const char *, size_t *uploadSize, void **state)
{
    // A body is never wanted: the first call answers, the rest of an upload is dropped.
    const bool first = *state == nullptr;
    // Any non-null address serves as the marker, so one static is shared by all requests.
    if (first) {
        static int seen;
        *state = &seen;
    }
    if (uploadSize)
        *uploadSize = 0;
    auto *server = static_cast<DownloadServer *>(self);
    const std::string client = clientOf(connection);
    // Only the first call of a request is charged, so an upload sent in many chunks costs one
    // request.
    const RequestBudget::Verdict verdict = first ? server->admit(client) : RequestBudget::Verdict::Allowed;
    if (verdict != RequestBudget::Verdict::Allowed)
        return refuse(connection, client, verdict);
    DownloadServer::Answer a;
    try {
        // An exception from answer becomes a 500 with a short body; the details go only to the
        // log.
        a = server->answer(method, url, std::chrono::system_clock::now());
    } catch (const std::exception &e) {
        a.status = 500;
        a.body = "error";
        AddLog(std::string("download: ") + e.what(), true);
    }
    MHD_Response *response = responseFor(a);
    // A file that has vanished, or is no longer a regular file, is answered with the "not found"
    // text instead.
    if (!response) {
        a = {};
        a.body = kNotFound;
        response = responseFor(a);
    }
    // If even a text response cannot be made, MHD_NO makes libmicrohttpd close the connection.
    if (!response)
        return MHD_NO;
    // An empty content type falls back to text/plain.
    MHD_add_response_header(response, "Content-Type", a.contentType.empty() ? "text/plain" : a.contentType.c_str());
    MHD_add_response_header(response, "Cache-Control", "no-store");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(a.status), response);
    MHD_destroy_response(response);
    // The token is masked before logging, and long URLs are cut to 80 characters, so the log never
    // holds a working link.
    std::string shown = withoutToken(url);
    if (shown.size() > 80)
        shown = shown.substr(0, 80) + "...";
    AddLog("download: " + std::string(method) + " " + shown + " " + std::to_string(a.status) + " from " + client, true);
    return queued;
}

std::mutex g_stateMutex;
// Starts as "off" and changes only through setDownloadServerState.
std::string g_state = "off";

} // namespace

std::string downloadServerState()
{
    std::lock_guard lock(g_stateMutex);
    return g_state;
}

void setDownloadServerState(const std::string &state)
{
    std::lock_guard lock(g_stateMutex);
    g_state = state;
}

DownloadSettings DownloadSettings::read()
{
    DownloadSettings s;
    // Only the exact text "1" turns the server on.
    s.enabled = getfieldbyini("download_server", "0") == "1";
    s.address = getfieldbyini("download_address", "0.0.0.0");
    s.port = parseInt(getfieldbyini("download_port", "8080"), 8080);
    s.host = getfieldbyini("download_host", "");
    s.interfaceName = getfieldbyini("download_interface", "");
    // A visit lasts at least one hour, whatever is configured.
    s.hours = std::max(1, parseInt(getfieldbyini("download_hours", "24"), 24));
    return s;
}

std::string withoutToken(const std::string &url)
{
    if (url.rfind("/p/", 0) != 0)
        return url;
    const size_t end = url.find('/', 3);
    return "/p/*" + (end == std::string::npos ? std::string() : url.substr(end));
}

std::string boothAddress(const DownloadSettings &settings)
{
    // Tried in this order: a configured host name; then a specific listening address; then the
    // first IPv4 address of an up interface, either the named one or any non-loopback one when
    // none is named; and finally the listening address itself.
    if (!settings.host.empty())
        return settings.host;
    if (settings.interfaceName.empty() && settings.address != "0.0.0.0")
        return settings.address; // listening on one address: that one
    ifaddrs *list = nullptr;
    std::string found;
    if (getifaddrs(&list) == 0) {
        // The loop ends at the first match, because found is then no longer empty.
        for (ifaddrs *i = list; i && found.empty(); i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
                continue;
            const bool named = !settings.interfaceName.empty() && settings.interfaceName == i->ifa_name;
            const bool any = settings.interfaceName.empty() && !(i->ifa_flags & IFF_LOOPBACK);
            if (!named && !any)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr, text, sizeof text);
            found = text;
        }
        freeifaddrs(list);
    }
    return found.empty() ? settings.address : found;
}

DownloadServer::DownloadServer(const DownloadSettings &settings)
    : m_settings(settings), m_budget(kRequestsPerClient, kBudgetWindow)
{
    sockaddr_in bind{};
    bind.sin_family = AF_INET;
    bind.sin_port = htons(static_cast<uint16_t>(settings.port));
    // Only an IPv4 literal is accepted; a host name here is rejected before the daemon starts.
    if (inet_pton(AF_INET, settings.address.c_str(), &bind.sin_addr) != 1)
        throw std::runtime_error("download server: \"" + settings.address + "\" is not an IPv4 address");
    // AUTO_INTERNAL_THREAD gives the daemon its own thread, so onRequest and answer run alongside
    // publish and visits, which is why m_visits is guarded by m_mutex.
    m_daemon = MHD_start_daemon(MHD_USE_AUTO_INTERNAL_THREAD, static_cast<uint16_t>(settings.port), nullptr, nullptr,
                                &onRequest, this, MHD_OPTION_SOCK_ADDR, reinterpret_cast<const sockaddr *>(&bind),
                                MHD_OPTION_CONNECTION_LIMIT, kConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
                                kConnectionsPerClient, MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
                                MHD_OPTION_CONNECTION_MEMORY_LIMIT, kRequestMemory, MHD_OPTION_END);
    if (!m_daemon)
        throw std::runtime_error("download server: cannot listen on " + settings.address + ":" +
                                 std::to_string(settings.port));
    const MHD_DaemonInfo *info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    // Reading the bound port back covers port 0, for which the system picks a free port.
    m_port = info ? info->port : settings.port;
    // The base URL uses the address a phone can reach rather than a wildcard bind address such as
    // 0.0.0.0.
    m_base = "http://" + boothAddress(settings) + ":" + std::to_string(m_port);
}

DownloadServer::~DownloadServer()
{
    // Stopping the daemon ends its thread before this object goes away, so no handler is left
    // holding this server.
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
}

std::string DownloadServer::publish(const std::vector<fs::path> &files, std::chrono::system_clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    // Expired visits are removed only here. Between publishes they stay stored but are ignored by
    // findVisit and visits.
    std::erase_if(m_visits, [now](const Visit &v) { return v.expires <= now; });
    // Publishing the same file list again, in the same order, returns the existing token, and its
    // expiry is not extended.
    for (const Visit &v : m_visits)
        if (v.files == files)
            return m_base + "/p/" + v.token;
    // With hours set to 24, a visit published at 10:00 is answered until 10:00 the following day.
    Visit visit{newToken(), files, now + std::chrono::hours(m_settings.hours)};
    const std::string url = m_base + "/p/" + visit.token;
    m_visits.push_back(std::move(visit));
    return url;
}

int DownloadServer::visits() const
{
    const auto now = std::chrono::system_clock::now();
    std::lock_guard lock(m_mutex);
    // Counts only unexpired visits, whether or not publish has pruned the expired ones yet.
    return static_cast<int>(
        std::count_if(m_visits.begin(), m_visits.end(), [now](const Visit &v) { return v.expires > now; }));
}

RequestBudget::Verdict DownloadServer::admit(const std::string &client)
{
    // Budget windows are measured on the steady clock, while visit expiry uses the wall clock.
    return m_budget.admit(client, std::chrono::steady_clock::now());
}

const DownloadServer::Visit *DownloadServer::findVisit(const std::string &token,
                                                       std::chrono::system_clock::time_point now) const
{
    // Every stored token is compared in full and in constant time, so how long a wrong
    // guess takes says nothing about how close it came.
    const Visit *found = nullptr;
    // A token of any other length is refused before comparing, so CRYPTO_memcmp always reads
    // exactly 32 bytes from both strings.
    if (token.size() != kTokenLength)
        return nullptr;
    for (const Visit &v : m_visits)
        if (CRYPTO_memcmp(v.token.data(), token.data(), kTokenLength) == 0 && v.expires > now)
            found = &v;
    return found;
}

DownloadServer::Answer DownloadServer::answer(const std::string &method, const std::string &url,
                                              std::chrono::system_clock::time_point now)
{
    Answer a;
    a.body = kNotFound;
    a.contentType = "text/plain";
    if (method != "GET" && method != "HEAD") {
        a.status = 405;
        return a;
    }
    // "/p/" + 32 hex digits, then nothing or "/" + a file's number: every other URL,
    // "..", encoded slashes and all, is simply not one of these.
    if (url.rfind("/p/", 0) != 0)
        return a;
    const std::string rest = url.substr(3);
    const std::string token = rest.substr(0, rest.find('/'));
    // For "/p/<token>/2", rest is "<token>/2", token is the part before the slash, and tail is
    // "2". For "/p/<token>/", the tail is empty and the URL is rejected.
    const std::string tail = rest.size() > token.size() ? rest.substr(token.size() + 1) : std::string();
    // The tail may hold at most three digits, so stoi below cannot overflow and file numbers run
    // up to 999.
    const bool tailOk = rest.size() == token.size() || (!tail.empty() && tail.size() <= 3 &&
                                                        tail.find_first_not_of("0123456789") == std::string::npos);
    // The lock is held until return, because visit points into m_visits, which publish may change.
    std::lock_guard lock(m_mutex);
    const Visit *visit = findVisit(token, now);
    // An unknown token and a bad tail give the same not-found answer.
    if (!visit || !tailOk)
        return a;
    if (rest.size() == token.size()) {
        a.status = 200;
        a.contentType = "text/html; charset=utf-8";
        a.body = visitPage(token, visit->files);
        return a;
    }
    const size_t n = static_cast<size_t>(std::stoi(tail));
    // File numbers are one-based: "0", or a number past the end of the list, gives not found.
    if (n < 1 || n > visit->files.size())
        return a;
    a.status = 200;
    a.file = visit->files[n - 1];
    a.contentType = contentTypeOf(a.file);
    // An empty body with a file set makes responseFor stream the file instead of sending text.
    a.body.clear();
    return a;
}

} // namespace velano::sharing
