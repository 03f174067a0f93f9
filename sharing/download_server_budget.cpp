#include "download_server_budget.h"

namespace velano::sharing {
namespace {

// Clients whose window is over are forgotten once this many are kept, so addresses that
// come and go cannot grow the table without end.
constexpr size_t kClientsKept = 1024;

} // namespace

RequestBudget::RequestBudget(int requestsPerWindow, std::chrono::steady_clock::duration window)
    : m_limit(requestsPerWindow), m_window(window)
{
}

RequestBudget::Verdict RequestBudget::admit(const std::string &client, std::chrono::steady_clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    if (m_clients.size() >= kClientsKept)
        std::erase_if(m_clients, [&](const auto &entry) { return now - entry.second.start >= m_window; });
    Window &w = m_clients[client];
    if (w.requests == 0 || now - w.start >= m_window)
        w = Window{now, 0, false};
    if (++w.requests <= m_limit)
        return Verdict::Allowed;
    if (w.refused)
        return Verdict::Refused;
    w.refused = true;
    return Verdict::FirstRefused;
}

} // namespace velano::sharing
