// The web camera's "config.dat": a byte count, then comma text.
#include "video_config.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input is copied once, so each reader below gets the same bytes from its own stream.
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    {
        std::istringstream in(bytes);
        velano::TGraphConfig config;
        config.Reset();
        if (config.LoadFromStream(in)) {
            std::ostringstream out;
            config.SaveToStream(out);
            (void)config.Items();
        }
    }
    // A fresh stream that starts at the first byte again, whatever LoadFromStream consumed from
    // the first one.
    std::istringstream in(bytes);
    (void)velano::readGraphConfigItems(in);
    (void)velano::fromHex(bytes);
    return 0;
}
