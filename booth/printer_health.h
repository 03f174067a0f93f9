#pragma once

#include "effects.h"
#include "print_queues.h"
#include "printers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velano::booth {

// What the idle watch learns from the default printer.
struct PrinterHealth {
    std::uint32_t state = 0; // the state word: the printer's own, or its queue's and the device's together
    std::string resumed;     // a log line when a stopped queue was started again ("" otherwise)
    // The supplies and the prints left: the queue's own, else those of the IPP printer behind it.
    std::vector<PrinterSupply> supplies;
    int mediaLeft = -1;
    bool canPrint() const; // no state bit that stops a print (a low toner warning does not)
    // For the flow: the fault, and the texts of the state words when there is one.
    PrinterReading reading() const;
};

// Asks the printer whether it can take a print now. A CUPS queue is asked together with
// the IPP printer behind it, because a queue without a job does not ask its device: an
// empty paper tray shows only there. With resumeStopped, a queue that stopped itself
// after a fault is started again once nothing is wrong any more (its own reasons apart
// from "paused", and the device behind it). This blocks for as long as the printer takes
// to answer: callers run it off the UI thread.
PrinterHealth checkPrinterHealth(Printers &printers, PrintQueues *queues, const std::string &printer,
                                 bool resumeStopped);

} // namespace velano::booth
