#pragma once

#include "curl_handle.h"
#include "share_report.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace velano::sharing {

// A failed request: no connection, a time-out (status 0), or an HTTP error status.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const std::string &what, long status = 0) : std::runtime_error(what), m_status(status) {}
    long status() const { return m_status; }
    // Nothing reached the server, or it asked to be tried later (408, 429, 5xx).
    bool mayPassLater() const { return m_status == 0 || m_status == 408 || m_status == 429 || m_status >= 500; }

private:
    long m_status;
};

// How an error thrown by a request counts for trying again: an HttpError as it says,
// anything else (a missing photo, a form that cannot be built) as refused.
SendFailure failureOf(const std::exception &error);

// The HTTP client of the process, made on first use and kept until the end: the gallery
// uploads and the gateway posts go through it one request at a time (requests from
// several send jobs wait for each other); the outbox's retries use one of their own.
// Before every request it is set up afresh: HTTP/1.1, the connect/send/receive time-out
// ("http_timeout_ms", 28 s by default) and the progress handler.
class HttpClient {
public:
    // The process's client, or the one a ThreadClient put on the calling thread.
    static HttpClient &instance();

    // A client of its own for the calling thread while the object lives: the outbox's
    // background retries go through it, so a guest's send never waits behind one.
    class ThreadClient {
    public:
        ThreadClient();
        ~ThreadClient();
        ThreadClient(const ThreadClient &) = delete;
        ThreadClient &operator=(const ThreadClient &) = delete;

    private:
        std::unique_ptr<HttpClient> m_client;
        HttpClient *m_before;
    };

    // The multipart upload of the gallery: each "name=value" line becomes a form-data part
    // under that name (in order), then the "photo_file" part with the photo's full local
    // path as file name and the MIME type of its extension. The photo is read before
    // anything is sent; a missing file throws std::runtime_error. Text goes out in the
    // installation's code page (Windows-1250). Returns the answer body as text.
    std::string postMultipart(const std::string &url, const std::vector<std::string> &fieldLines,
                              const std::string &photoPath);

    // An "application/x-www-form-urlencoded" post of a body that is already encoded.
    std::string postForm(const std::string &url, const std::string &body);

    // Called from the sending thread while a transfer runs (for an activity display).
    void setProgressHandler(ProgressHandler handler);

private:
    HttpClient();
    std::string perform(CURL *easy, const std::string &url, curl_slist *headers);

    std::mutex m_mutex;
    CurlEasy m_easy;
    ProgressHandler m_progress;
};

// The MIME type registered for a file's extension, "application/octet-stream" when none is.
std::string mimeTypeForFile(const std::string &path);

} // namespace velano::sharing
