// The page notification splitter on any address a page may send.
#include "fragment.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string url(reinterpret_cast<const char *>(data), size);
    const auto notification = velano::booth::splitNotification(url);
    if (notification && notification->rest.size() > url.size())
        std::abort(); // decoding only ever shortens
    (void)velano::booth::percentDecode(url);
    return 0;
}
