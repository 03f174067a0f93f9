/*
 * Turns the devices a source reports into a list keyed by display name, and finds a saved name in
 * it again.
 */
#include "video_devices.h"

#include "text.h"

namespace velano {

std::vector<TCapDeviceInfo> makeDeviceList(const std::vector<FoundDevice> &found)
{
    std::vector<TCapDeviceInfo> list;
    for (const FoundDevice &device : found) {
        const std::string name = trim(device.friendlyName);
        if (name.empty())
            continue;
        // Three devices named "Cam" become "Cam", "Cam (2)" and "Cam (3)".
        int same = 0;
        for (const TCapDeviceInfo &earlier : list)
            if (earlier.FriendlyName == name)
                ++same;
        TCapDeviceInfo info;
        info.FriendlyName = name;
        info.DisplayName = same ? name + " (" + std::to_string(same + 1) + ")" : name;
        info.handle = device.handle;
        list.push_back(std::move(info));
    }
    return list;
}

int findDevice(const std::vector<TCapDeviceInfo> &list, const std::string &displayName)
{
    // The first match wins, and -1 means a saved name is absent from the current list.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].DisplayName == displayName)
            return static_cast<int>(i);
    return -1;
}

} // namespace velano
