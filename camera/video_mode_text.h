#pragma once

#include "video_format.h"

#include <string>

namespace velano {

// One line of a device's mode list: width "x" height "x" bits "b", then the subtype's
// name in brackets when it is one of the well-known uncompressed ones:
// "640x480x16b (YUY2)". Any other subtype (MJPG, I420, ...) adds nothing.
std::string videoModeText(const TVideoFormat &format);

} // namespace velano
