#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace velano::sharing {

// libcurl's process-wide initialisation, done once before the first handle is made.
void ensureCurlGlobalInit();

struct CurlEasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct CurlMimeDeleter {
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMime = std::unique_ptr<curl_mime, CurlMimeDeleter>;

// A string list for libcurl options, freed with its owner.
class CurlList {
public:
    void append(const std::string &item);
    curl_slist *get() const { return m_list.get(); }
    // Gives the list to libcurl (an option that takes ownership of it).
    curl_slist *release() { return m_list.release(); }

private:
    std::unique_ptr<curl_slist, CurlSlistDeleter> m_list;
};

CurlEasy makeCurlEasy();

struct TransferProgress {
    long long uploaded = 0;
    long long uploadTotal = 0;
    long long downloaded = 0;
    long long downloadTotal = 0;
};
using ProgressHandler = std::function<void(const TransferProgress &)>;

// Ends a transfer that moved no byte for the given time (the connect, send and receive
// time-outs of the client, like a socket time-out rather than a limit on the whole
// transfer) and reports progress to an optional handler. Installed on one handle for
// one transfer; the handler runs on the sending thread.
class IdleWatch {
public:
    IdleWatch(int timeoutMs, ProgressHandler handler);
    void install(CURL *easy);
    bool timedOut() const { return m_timedOut; }
    int timeoutMs() const { return m_timeoutMs; }

private:
    static int onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);

    int m_timeoutMs;
    ProgressHandler m_handler;
    std::chrono::steady_clock::time_point m_lastActivity;
    curl_off_t m_lastDown = 0;
    curl_off_t m_lastUp = 0;
    bool m_timedOut = false;
};

// Throws std::runtime_error with libcurl's text when an option cannot be set.
void checkCurl(CURLcode code, const char *what);

} // namespace velano::sharing
