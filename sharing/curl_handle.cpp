/*
 * Wraps libcurl: a one-time global init, owning handles, a growing string list, and IdleWatch,
 * which turns libcurl's progress callback into an idle time-out. makeCurlEasy runs the global init
 * before making each handle. IdleWatch::install must run on a handle before its transfer. The
 * watch must outlive that transfer, because libcurl keeps a pointer to it as callback data.
 */
#include "curl_handle.h"

#include <mutex>

namespace velano::sharing {

void ensureCurlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A failed init throws out of call_once, which leaves the flag unset, so the next call
        // tries again.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl could not be initialised");
    });
}

void CurlList::append(const std::string &item)
{
    // On failure the old list is untouched and still owned here.
    curl_slist *grown = curl_slist_append(m_list.get(), item.c_str());
    if (!grown)
        throw std::runtime_error("out of memory building a libcurl list");
    // The old head is now part of the grown list, which takes over its ownership.
    static_cast<void>(m_list.release());
    m_list.reset(grown);
}

CurlEasy makeCurlEasy()
{
    ensureCurlGlobalInit();
    CurlEasy easy(curl_easy_init());
    if (!easy)
        throw std::runtime_error("libcurl handle could not be created");
    return easy;
}

IdleWatch::IdleWatch(int timeoutMs, ProgressHandler handler)
    : m_timeoutMs(timeoutMs), m_handler(std::move(handler)), m_lastActivity(std::chrono::steady_clock::now())
{
}

void IdleWatch::install(CURL *easy)
{
    // Resetting here lets one watch serve a new transfer without counting idle time left over from
    // an earlier one.
    m_lastActivity = std::chrono::steady_clock::now();
    m_timedOut = false;
    // The connect phase is bounded by the same time-out that limits idleness.
    checkCurl(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeoutMs)), "connect time-out");
    checkCurl(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L), "progress");
    checkCurl(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &IdleWatch::onProgress), "progress callback");
    checkCurl(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this), "progress data");
}

int IdleWatch::onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto *watch = static_cast<IdleWatch *>(self);
    const auto now = std::chrono::steady_clock::now();
    // Activity means a change in either byte count. With a 5000 ms time-out, a transfer stuck at
    // 1024 bytes uploaded is aborted at the first callback more than 5 s after that count last
    // changed.
    if (dlNow != watch->m_lastDown || ulNow != watch->m_lastUp) {
        watch->m_lastDown = dlNow;
        watch->m_lastUp = ulNow;
        watch->m_lastActivity = now;
    }
    if (watch->m_handler) {
        try {
            watch->m_handler(TransferProgress{ulNow, ulTotal, dlNow, dlTotal});
        } catch (...) {
            // A failing progress display must not end the transfer.
        }
    }
    if (now - watch->m_lastActivity > std::chrono::milliseconds(watch->m_timeoutMs)) {
        watch->m_timedOut = true;
        // A non-zero return makes libcurl abort the transfer, and timedOut tells this case apart
        // from other failures.
        return 1;
    }
    return 0;
}

void checkCurl(CURLcode code, const char *what)
{
    if (code != CURLE_OK)
        throw std::runtime_error(std::string(what) + ": " + curl_easy_strerror(code));
}

} // namespace velano::sharing
