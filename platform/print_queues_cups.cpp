// CUPS queues: their state from the destination list, resuming through IPP.
#include "print_queues.h"

#include <cups/cups.h>
#include <cups/ipp.h>

#include <cstring>

namespace velano {
namespace {

// cupsGetNamedDest returns a single destination, so it is freed as a list of one.
struct DestFree {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};

// Splits a comma-separated list, dropping empty items and "none": "media-empty-error,none" gives
// one reason, and a null text gives none. Spaces are kept as part of the items.
std::vector<std::string> splitReasons(const char *text)
{
    std::vector<std::string> reasons;
    std::string current;
    for (const char *p = text ? text : "";; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!current.empty() && current != "none")
                reasons.push_back(current);
            current.clear();
            if (*p == '\0')
                break;
        } else {
            current += *p;
        }
    }
    return reasons;
}

class CupsQueues final : public PrintQueues {
public:
    std::optional<QueueState> queue(const std::string &name) override
    {
        // An empty name, or an address containing "://", never names a local queue, so the server
        // is not asked at all.
        if (name.empty() || name.find("://") != std::string::npos)
            return std::nullopt;
        std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr));
        if (!dest)
            return std::nullopt;
        auto option = [&](const char *key) {
            const char *value = cupsGetOption(key, dest->num_options, dest->options);
            return std::string(value ? value : "");
        };
        // A destination the server did not describe (a remote one seen by browsing) is no
        // queue of this server.
        if (option("printer-state").empty())
            return std::nullopt;
        QueueState state;
        // printer-state arrives as the number of the IPP enum written as text, so it is compared
        // against that number converted to a string.
        state.stopped = option("printer-state") == std::to_string(IPP_PSTATE_STOPPED);
        // Only an explicit "false" marks the queue as refusing jobs; a missing option counts as
        // accepting.
        state.accepting = option("printer-is-accepting-jobs") != "false";
        state.reasons = splitReasons(option("printer-state-reasons").c_str());
        state.message = option("printer-state-message");
        state.deviceUri = option("device-uri");
        return state;
    }

    bool resume(const std::string &name, std::string &error) override
    {
        char uri[1024];
        // The printer URI names the queue on localhost, and HTTP_URI_CODING_ALL percent-encodes
        // the queue name within it.
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                         name.c_str());
        ipp_t *request = ippNewRequest(IPP_OP_RESUME_PRINTER);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        // cupsDoRequest takes ownership of request, so only the response is deleted here.
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
        // Status codes up to IPP_STATUS_OK_CONFLICTING count as success; any higher code fills
        // error with the server's message text.
        if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
            error = cupsLastErrorString();
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<PrintQueues> makePrintQueues()
{
    return std::make_unique<CupsQueues>();
}

} // namespace velano
