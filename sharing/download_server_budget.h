#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace velano::sharing {

// How many requests one client (an address) may make in a window: a phone needs a page
// and a few files, a script hammering the booth gets refused until its window ends.
// Connections are bounded by libmicrohttpd; this bounds the requests over kept-alive ones.
class RequestBudget {
public:
    enum class Verdict {
        Allowed,
        FirstRefused, // the first refusal of this client in this window: log it
        Refused,      // refused again: not logged, so a flood cannot fill the log
    };

    RequestBudget(int requestsPerWindow, std::chrono::steady_clock::duration window);

    // Counts one request of client at now.
    Verdict admit(const std::string &client, std::chrono::steady_clock::time_point now);

private:
    struct Window {
        std::chrono::steady_clock::time_point start;
        int requests = 0;
        bool refused = false;
    };

    int m_limit;
    std::chrono::steady_clock::duration m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, Window> m_clients;
};

} // namespace velano::sharing
