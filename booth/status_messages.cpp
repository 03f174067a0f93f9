#include "status_messages.h"

namespace velano::booth {

bool isSendingFault(int code)
{
    return code >= EmailFailed && code <= WwwFailed;
}

} // namespace velano::booth
