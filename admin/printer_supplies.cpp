/*
 * Reads the default printer's supply levels and media count, filling whatever the printer's own
 * state lacks from the IPP device behind its queue, and turns each supply into one line of text.
 */
#include "printer_supplies.h"

#include <strings.h>

namespace velano::admin {
namespace {

bool isIppAddress(const std::string &uri)
{
    return strncasecmp(uri.c_str(), "ipp://", 6) == 0 || strncasecmp(uri.c_str(), "ipps://", 7) == 0;
}

} // namespace

PrinterSupplies readPrinterSupplies(Printers &printers, PrintQueues *queues)
{
    PrinterSupplies result;
    result.printer = printers.defaultPrinter();
    if (result.printer.empty())
        return result;
    PrinterState state = printers.state(result.printer);
    // The device is asked only when something is missing, and only the missing parts are taken
    // from it. With queues null, no fallback happens.
    if (state.supplies.empty() || state.mediaLeft < 0) {
        const std::optional<QueueState> queue = queues ? queues->queue(result.printer) : std::nullopt;
        if (queue && isIppAddress(queue->deviceUri)) {
            const PrinterState device = printers.state(queue->deviceUri);
            if (state.supplies.empty())
                state.supplies = device.supplies;
            if (state.mediaLeft < 0)
                state.mediaLeft = device.mediaLeft;
        }
    }
    for (const PrinterSupply &supply : state.supplies)
        result.lines.push_back(suppliesText({supply}));
    result.printsLeft = state.mediaLeft;
    return result;
}

} // namespace velano::admin
