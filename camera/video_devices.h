#pragma once

#include "video_format.h"

#include <memory>
#include <string>
#include <vector>

namespace velano {

// The four device categories of the capture control.
enum class DeviceCategory { VideoInput, AudioInput, VideoCompressor, AudioCompressor };

// What a device source knows about one device; the capture backend knows how to use it.
class DeviceHandle {
public:
    virtual ~DeviceHandle() = default;
    virtual std::vector<TVideoFormat> videoFormats() const { return {}; }
    virtual std::vector<TAudioFormat> audioFormats() const { return {}; }
};

struct FoundDevice {
    std::string friendlyName;
    std::shared_ptr<DeviceHandle> handle;
};

// Lists the devices of a category as the system reports them.
class DeviceSource {
public:
    virtual ~DeviceSource() = default;
    virtual std::vector<FoundDevice> enumerate(DeviceCategory category) = 0;
};

// One enumerated device. Devices are found and saved by display name.
struct TCapDeviceInfo {
    std::string FriendlyName;
    std::string DisplayName;
    std::shared_ptr<DeviceHandle> handle;
};

// Builds a device list: names are trimmed, empty ones skipped, and a name already held
// n - 1 times gets " (n)", so the second of two identical cameras reads "Name (2)".
std::vector<TCapDeviceInfo> makeDeviceList(const std::vector<FoundDevice> &found);

// The index of the device with this display name, or -1.
int findDevice(const std::vector<TCapDeviceInfo> &list, const std::string &displayName);

} // namespace velano
