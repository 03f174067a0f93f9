/*
 * Fills a TGraphConfig with the device name and a fixed 320 x 240, 16-bit YUY2 capture mode, turns
 * audio off, and saves it through SaveToStream, replacing what the file held.
 */
#include "web_camera_setup.h"

#include "video_config.h"

#include <fstream>

namespace velano::testing {

void writeWebCameraSetUp(const std::filesystem::path &file, const std::string &device)
{
    TGraphConfig config;
    config.VCapSource = device;
    config.WantAudio = false;
    config.VCapMode.subType = MediaGuid::fromFourCC("YUY2");
    config.VCapMode.width = 320;
    config.VCapMode.height = 240;
    config.VCapMode.bitCount = 16;
    std::ofstream out(file, std::ios::binary);
    config.SaveToStream(out);
}

} // namespace velano::testing
