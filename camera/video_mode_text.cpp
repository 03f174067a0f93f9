#include "video_mode_text.h"

#include <cstdio>

namespace velano {
namespace {

// ARGB32 has a subtype of its own, outside the RGB family the bit depth picks.
MediaGuid argb32()
{
    return MediaGuid::fromFields(0x773C9AC0, 0x3274, 0x11D0, {0xB7, 0x24, 0x00, 0xAA, 0x00, 0x6C, 0x1A, 0x01});
}

// The subtypes named in the list, in the order they are tried.
std::string subtypeLabel(const MediaGuid &subtype)
{
    for (const char *code : {"YVU9", "Y411", "Y41P", "YUY2", "YVYU", "UYVY", "Y211"})
        if (subtype == MediaGuid::fromFourCC(code))
            return code;
    const struct {
        int bits;
        const char *name;
    } rgb[] = {{24, "RGB24"}, {32, "RGB32"}, {16, "RGB565"}, {15, "RGB555"}};
    for (const auto &r : rgb)
        if (subtype == media::subtypeRgb(r.bits))
            return r.name;
    if (subtype == argb32())
        return "ARGB32";
    return {};
}

} // namespace

std::string videoModeText(const TVideoFormat &format)
{
    char text[64];
    std::snprintf(text, sizeof text, "%dx%dx%db", format.width, format.height, format.bitCount);
    const std::string label = subtypeLabel(format.subType);
    return label.empty() ? std::string(text) : std::string(text) + " (" + label + ")";
}

} // namespace velano
