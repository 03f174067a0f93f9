// Built without CUPS: only the virtual printer exists.
#include "printers.h"

namespace velano {

std::unique_ptr<Printers> makeCupsPrinters()
{
    return nullptr;
}

} // namespace velano
