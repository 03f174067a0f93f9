// Built without GStreamer: no devices, and a graph cannot be made.
#include "video_capture_graph.h"

namespace velano {
namespace {

class NoDevices final : public DeviceSource {
public:
    std::vector<FoundDevice> enumerate(DeviceCategory) override { return {}; }
};

} // namespace

bool initCaptureBackend()
{
    return false;
}

std::unique_ptr<DeviceSource> makeSystemDeviceSource()
{
    return std::make_unique<NoDevices>();
}

std::unique_ptr<TVideoCapture::Graph> buildCaptureGraph(const GraphRequest &, const GraphHooks &hooks)
{
    hooks.owner->reportError("Can't init graph builder. Probably DirectShow is not installed!", kErrorFail, true);
    return nullptr;
}

} // namespace velano
