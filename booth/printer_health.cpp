/*
 * Decides whether a printer can print by joining its own state word with that of the IPP device
 * behind its CUPS queue, and can start a stopped queue again. checkPrinterHealth drives the steps.
 * stateOf reads one printer and fills the supplies and prints left from the first reading that has
 * them.
 */
#include "printer_health.h"

#include "printer_state.h"

#include <algorithm>
#include <strings.h>

namespace velano::booth {
namespace ps = printer_status;

namespace {

bool isIppAddress(const std::string &uri)
{
    return strncasecmp(uri.c_str(), "ipp://", 6) == 0 || strncasecmp(uri.c_str(), "ipps://", 7) == 0;
}

std::uint32_t stateOf(Printers &printers, const std::string &name, PrinterHealth *health = nullptr)
{
    const PrinterState state = printers.state(name);
    // Only fields still empty (or -1) are filled, so the queue's own figures win and the device's
    // are used only where the queue gave none.
    if (health && health->supplies.empty())
        health->supplies = state.supplies;
    if (health && health->mediaLeft < 0)
        health->mediaLeft = state.mediaLeft;
    // An unreachable printer counts as Offline, whatever status word it carried.
    return state.reachable ? state.status : ps::Offline;
}

// The queue's own reasons without its stop: what would still be wrong once it runs.
std::uint32_t reasonsBesidesStop(const QueueState &queue)
{
    std::vector<std::string> reasons;
    std::copy_if(queue.reasons.begin(), queue.reasons.end(), std::back_inserter(reasons),
                 [](const std::string &reason) { return reason.rfind("paused", 0) != 0; });
    return statusFromIpp(IppPrinterState::Idle, reasons, true);
}

} // namespace

bool PrinterHealth::canPrint() const
{
    return MapPrinterStatus(state) == 0;
}

PrinterReading PrinterHealth::reading() const
{
    if (canPrint())
        return {};
    return {true, PrinterStateText(state)};
}

PrinterHealth checkPrinterHealth(Printers &printers, PrintQueues *queues, const std::string &printer,
                                 bool resumeStopped)
{
    PrinterHealth health;
    health.state = stateOf(printers, printer, &health);
    const std::optional<QueueState> queue = queues ? queues->queue(printer) : std::nullopt;
    if (!queue)
        return health;
    std::uint32_t device = 0;
    if (isIppAddress(queue->deviceUri))
        device = stateOf(printers, queue->deviceUri, &health);
    health.state |= device;
    // A resume needs a stopped queue, a caller asking for it, and a queue still accepting jobs.
    if (!queue->stopped || !resumeStopped || !queue->accepting)
        return health;
    if (MapPrinterStatus(device | reasonsBesidesStop(*queue)) != 0)
        return health;
    std::string error;
    // On success the state is read again without health, so the supplies stay as first read, and
    // the device word is joined back in.
    if (queues->resume(printer, error)) {
        health.resumed = "Printer queue resumed: " + printer;
        health.state = stateOf(printers, printer) | device;
    } else {
        health.resumed = "Printer queue not resumed: " + printer + ": " + error;
    }
    return health;
}

} // namespace velano::booth
