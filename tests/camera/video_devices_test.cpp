// Device lists and display names, with a fake device list.
#include "qt_app.h"
#include "video_capture.h"

#include <gtest/gtest.h>

namespace velano {
namespace {

// The fake reads the names through a pointer at each call, so a test can change the vector after
// handing it over. Only the video input category yields devices, so audio lists stay empty.
class FakeDevices final : public DeviceSource {
public:
    explicit FakeDevices(std::vector<std::string> *names) : m_names(names) {}
    std::vector<FoundDevice> enumerate(DeviceCategory category) override
    {
        std::vector<FoundDevice> found;
        if (category == DeviceCategory::VideoInput)
            for (const std::string &name : *m_names)
                found.push_back({name, std::make_shared<DeviceHandle>()});
        return found;
    }

private:
    std::vector<std::string> *m_names;
};

TEST(DeviceList, SecondOfTwoIdenticalNamesGetsItsNumberAndEmptyNamesAreSkipped)
{
    // Names are trimmed, those left empty are dropped, and repeats are numbered from (2) while
    // FriendlyName keeps the raw name. findDevice matches the display name exactly, with case, and
    // returns -1 when none matches.
    const auto list = makeDeviceList({{"USB Camera", nullptr},
                                      {"  ", nullptr},
                                      {" Other ", nullptr},
                                      {"USB Camera", nullptr},
                                      {"USB Camera", nullptr}});
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].DisplayName, "USB Camera");
    EXPECT_EQ(list[1].DisplayName, "Other");
    EXPECT_EQ(list[2].DisplayName, "USB Camera (2)");
    EXPECT_EQ(list[3].DisplayName, "USB Camera (3)");
    EXPECT_EQ(list[3].FriendlyName, "USB Camera");
    EXPECT_EQ(findDevice(list, "USB Camera (3)"), 3);
    EXPECT_EQ(findDevice(list, "usb camera"), -1);
}

TEST(DeviceList, SuffixedNameSelectsTheSecondCameraOnlyWhileBothArePresent)
{
    testing::qtApp();
    std::vector<std::string> names{"USB Camera", "USB Camera"};
    TVideoCapture cap;
    // The capture owns the fake, which points at names; names is declared first, so it outlives
    // the capture.
    cap.setDeviceSource(std::make_unique<FakeDevices>(&names));
    EXPECT_EQ(cap.VideoDeviceNames(true), (std::vector<std::string>{"USB Camera", "USB Camera (2)"}));
    ASSERT_TRUE(cap.SetVideoDevice("USB Camera (2)"));
    EXPECT_EQ(cap.VideoDevice(), "USB Camera (2)");

    // After the next enumeration there is no second camera, so the selection made by its suffixed
    // name is cleared and can no longer be made.
    names = {"USB Camera"};
    cap.VideoDeviceNames(true);
    EXPECT_EQ(cap.VideoDevice(), "");
    EXPECT_FALSE(cap.SetVideoDevice("USB Camera (2)"));
}

TEST(DeviceList, ListsAreEnumeratedWhenEmptyOrAskedTo)
{
    testing::qtApp();
    std::vector<std::string> names{"A"};
    TVideoCapture cap;
    cap.setDeviceSource(std::make_unique<FakeDevices>(&names));
    names = {"A", "B"};
    // Passing false keeps a list that is already filled; passing true enumerates again.
    EXPECT_EQ(cap.VideoDeviceNames(false).size(), 1u) << "a filled list is kept";
    EXPECT_EQ(cap.VideoDeviceNames(true).size(), 2u);
    EXPECT_TRUE(cap.AudioDeviceNames(false).empty());
}

TEST(DeviceList, NoDeviceDialogsAreOffered)
{
    testing::qtApp();
    TVideoCapture cap;
    // No device dialogs are offered, and asking to show one fails.
    EXPECT_FALSE(cap.DialogOffered(TVideoCapture::DialogKind::VideoSource));
    EXPECT_FALSE(cap.ShowDialog(TVideoCapture::DialogKind::VideoFormat));
}

} // namespace
} // namespace velano
