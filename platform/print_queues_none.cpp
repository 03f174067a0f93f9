// Built without CUPS: there are no queues to describe or resume.
#include "print_queues.h"

namespace velano {

std::unique_ptr<PrintQueues> makePrintQueues()
{
    return nullptr;
}

} // namespace velano
