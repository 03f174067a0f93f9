// The text of a video mode in the "Tryb wideo" list.
#include "video_mode_text.h"

#include <gtest/gtest.h>

namespace velano {
namespace {

// Holds one mode and the list text it must produce; name serves as the test name.
struct ModeCase {
    const char *name;
    MediaGuid subtype;
    int width, height, bits;
    const char *text;
};

void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class VideoModeText : public ::testing::TestWithParam<ModeCase> {};

TEST_P(VideoModeText, ReadsAsTheList)
{
    // Only the four fields the text is built from are set.
    TVideoFormat f;
    f.subType = GetParam().subtype;
    f.width = GetParam().width;
    f.height = GetParam().height;
    f.bitCount = GetParam().bits;
    EXPECT_EQ(videoModeText(f), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Subtypes, VideoModeText,
    ::testing::Values(ModeCase{"yuy2", MediaGuid::fromFourCC("YUY2"), 640, 480, 16, "640x480x16b (YUY2)"},
                      ModeCase{"uyvy", MediaGuid::fromFourCC("UYVY"), 320, 240, 16, "320x240x16b (UYVY)"},
                      ModeCase{"rgb24", media::subtypeRgb(24), 640, 480, 24, "640x480x24b (RGB24)"},
                      ModeCase{"rgb32", media::subtypeRgb(32), 800, 600, 32, "800x600x32b (RGB32)"},
                      ModeCase{"rgb565", media::subtypeRgb(16), 160, 120, 16, "160x120x16b (RGB565)"},
                      ModeCase{"rgb555", media::subtypeRgb(15), 160, 120, 16, "160x120x16b (RGB555)"},
                      ModeCase{"argb32",
                               MediaGuid::fromFields(0x773C9AC0, 0x3274, 0x11D0,
                                                     {0xB7, 0x24, 0x00, 0xAA, 0x00, 0x6C, 0x1A, 0x01}),
                               64, 64, 32, "64x64x32b (ARGB32)"},
                      // Compressed and other subtypes add no name.
                      ModeCase{"mjpg", MediaGuid::fromFourCC("MJPG"), 1280, 720, 24, "1280x720x24b"},
                      ModeCase{"i420", MediaGuid::fromFourCC("I420"), 640, 480, 12, "640x480x12b"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velano
