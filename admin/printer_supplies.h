#pragma once

#include "print_queues.h"
#include "printers.h"

#include <string>
#include <vector>

namespace velano::admin {

// What the printer the booth prints on reports of its supplies.
struct PrinterSupplies {
    std::string printer;            // the printer asked; "" when there is none
    std::vector<std::string> lines; // one a supply: "Ribbon 8%", "Cyan Ink unknown"
    int printsLeft = -1;            // the prints left in its tray where it says; -1 unknown
};

// The supplies of the booth's printer (the system's default). A CUPS queue without a job
// does not ask its device, so where the queue reports nothing the IPP printer behind it is
// asked too. Blocks for as long as the printer takes to answer.
PrinterSupplies readPrinterSupplies(Printers &printers, PrintQueues *queues);

} // namespace velano::admin
