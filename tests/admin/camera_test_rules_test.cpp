// The rules of the camera test pages: the chroma-key fields and their re-render, the web
// camera's dialogs, modes and set-up, the Canon page's views and its stored Tv.
#include "camera_test_page.h"
#include "canon_test_page.h"
#include "chroma_test_fields.h"

#include "inifile.h"
#include "paths.h"
#include "settings.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace velano::admin {
namespace {

// One chroma case: its gtest name, the soft, low and upp values as typed, and what
// ClampChromaFields must leave.
struct ClampCase {
    const char *name;
    ChromaFields typed;
    ChromaFields checked;
};

// Gives gtest the case name to print in failure messages instead of the struct's raw bytes.
void PrintTo(const ClampCase &c, std::ostream *os)
{
    *os << c.name;
}

class ClampChroma : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampChroma, BringsTheFieldsIntoRangeInOrder)
{
    ChromaFields fields = GetParam().typed;
    ClampChromaFields(fields);
    EXPECT_EQ(fields.soft, GetParam().checked.soft);
    EXPECT_EQ(fields.low, GetParam().checked.low);
    EXPECT_EQ(fields.upp, GetParam().checked.upp);
}

// Traces: upp 650 under low 700 becomes 701; both at 1020 push low down to 1019; softness caps at
// 255; negatives become 0; low 1021 first drags upp to 1022, then the clamp leaves 1019 and 1020.
INSTANTIATE_TEST_SUITE_P(Cases, ClampChroma,
                         ::testing::Values(ClampCase{"in_range", {120, 530, 600}, {120, 530, 600}},
                                           ClampCase{"upper_below_lower", {120, 700, 650}, {120, 700, 701}},
                                           ClampCase{"both_at_the_top", {120, 1020, 1020}, {120, 1019, 1020}},
                                           ClampCase{"softness_too_high", {300, 530, 600}, {255, 530, 600}},
                                           ClampCase{"negative", {-5, -10, -3}, {0, 0, 0}},
                                           // The upper bound follows the lower one before both are clamped.
                                           ClampCase{"lower_out_of_range", {0, 1021, 0}, {0, 1019, 1020}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ChromaFieldsText, TextThatIsNoNumberReadsAsZero)
{
    // Each text is read on its own, so "abc" and an empty field become 0 while "700" keeps its
    // value.
    EXPECT_EQ(chromaFieldsFromText("abc", "", "700"), (ChromaFields{0, 0, 700}));
    EXPECT_EQ(ChromaKeyDefaults(), (ChromaFields{120, 530, 600}));
}

TEST(RerenderDebounce, OneRenderHalfASecondAfterTheLastChangeOfABurst)
{
    // Nothing is due before any change; each changed() restarts a 500 ms wait and due() reports
    // true once per burst.
    RerenderDebounce d;
    EXPECT_FALSE(d.due(0));
    d.changed(1000);
    d.changed(1300); // a second arrow click restarts the wait
    EXPECT_FALSE(d.due(1600));
    // The last change was at 1300, so the render falls due at 1800, leaving 200 ms at 1600.
    EXPECT_EQ(d.remainingMs(1600), 200);
    EXPECT_TRUE(d.due(1800));
    EXPECT_FALSE(d.due(2500)); // once per burst
    // After the render has fired, remainingMs gives -1 until the next change.
    EXPECT_EQ(d.remainingMs(2500), -1);
}

TEST(SaveChromaKeys, WritesTheFieldsAsTheyStand)
{
    testing::TempHome home;
    // Saving skips the clamp: softness 300 and an upper bound below the lower one reach the ini
    // unchanged.
    saveChromaKeys({300, 700, 650}); // not checked: what the operator sees is written
    EXPECT_EQ(getfieldbyini("CHROMEKEY_SOFT", "0"), "300");
    EXPECT_EQ(getfieldbyini("CHROMEKEY_LOW", "0"), "700");
    EXPECT_EQ(getfieldbyini("CHROMEKEY_UPP", "0"), "650");
}

TEST(DeviceDialogs, ButtonsFollowTheKindOrderNotTheDevicesOrder)
{
    // The predicate tells which dialog kinds the device offers; captions are handed out in
    // DialogKind order, so Video Format takes Button3 ahead of Video Source.
    const auto dialogs = offeredDialogs(
        [](DialogKind kind) { return kind == DialogKind::VideoSource || kind == DialogKind::VideoFormat; });
    std::string button3 = "Button3", button4 = "Button4";
    dialogButtonCaptions(dialogs, button3, button4);
    EXPECT_EQ(button3, "Video Format");
    EXPECT_EQ(button4, "Video Source");

    // Fewer dialogs leave a button's caption as it was; none leaves both.
    button3 = "x", button4 = "y";
    // A single dialog sets Button3 only, and Button4 keeps "y".
    dialogButtonCaptions(offeredDialogs([](DialogKind k) { return k == DialogKind::AudioCompressor; }), button3,
                         button4);
    EXPECT_EQ(button3, "Audio Compressor");
    EXPECT_EQ(button4, "y");
    dialogButtonCaptions(offeredDialogs([](DialogKind) { return false; }), button3, button4);
    EXPECT_EQ(button3, "Audio Compressor");
}

// Builds a capture mode from its size, FourCC and bit depth, by default 16-bit YUY2.
TVideoFormat mode(int width, int height, const char *fourcc = "YUY2", int bits = 16)
{
    TVideoFormat f;
    f.subType = MediaGuid::fromFourCC(fourcc);
    f.width = width;
    f.height = height;
    f.bitCount = bits;
    return f;
}

TEST(ModeList, TextsInTheDevicesOrderWithTheCurrentModeSelected)
{
    const std::vector<TVideoFormat> modes = {mode(640, 480), mode(320, 240), mode(1280, 720, "MJPG", 24)};
    const ModeList list = modeList(modes, &modes[1]);
    // Each text is width x height x bits, with the FourCC in brackets for the YUY2 modes and none
    // for the MJPG one; a mode not in the list, or none, gives current -1.
    EXPECT_EQ(list.texts, (std::vector<std::string>{"640x480x16b (YUY2)", "320x240x16b (YUY2)", "1280x720x24b"}));
    EXPECT_EQ(list.current, 1);
    const TVideoFormat other = mode(800, 600);
    EXPECT_EQ(modeList(modes, &other).current, -1);
    EXPECT_EQ(modeList(modes, nullptr).current, -1);
}

TEST(PreviewHeight, FollowsTheModeTruncated)
{
    // The preview height scales the given width by the mode's proportion: 480 × 720 / 1280 = 270,
    // and 100 × 481 / 640 = 75.15 truncates to 75; a format with no size keeps 480.
    EXPECT_EQ(previewHeight(480, mode(1280, 720)), 270);
    EXPECT_EQ(previewHeight(100, mode(640, 481)), 75); // 75.15 truncated
    EXPECT_EQ(previewHeight(480, TVideoFormat{}), 480);
}

TEST(CarriedSetup, AStoredSetupGoesBackWithItsHiddenValuesInRange)
{
    // A DV resolution and a pixel format out of range read as full size and 24 bits.
    TGraphConfig loaded;
    // DVResolution 7 and PixelFormat 9 are out of range; AComp "gone" is not among the offered
    // compressors, so the lamemp3enc chosen before stays.
    loaded.FromText("WantDVAudio=0,PreallocFileSize=20,CaptureFileName=film.avi,TempCaptureFileName=t.avi,"
                    "DVResolution=7,PixelFormat=9,VCapSource=Cam,ACapSource=Mic,VComp=x264enc,AComp=gone");
    CarriedSetup carried;
    carried.audioCompressor = "lamemp3enc"; // chosen before; a compressor not found leaves it
    carryLoadedSetup(loaded, {"Mic"}, {"x264enc"}, {"lamemp3enc"}, carried);
    // The stored VCapSource "Cam" is replaced by the device name handed to buildSetup.
    const TGraphConfig built = buildSetup(carried, "Velano Test Camera");

    EXPECT_EQ(built.DVResolution, TDVResolution::dvrFull);
    EXPECT_EQ(built.PixelFormat, TPixelFormat::pf24bit);
    EXPECT_FALSE(built.WantDVAudio);
    EXPECT_EQ(built.PreallocFileSize, 20u);
    EXPECT_EQ(built.CaptureFileName, "film.avi");
    EXPECT_EQ(built.TempCaptureFileName, "t.avi");
    EXPECT_EQ(built.ACapSource, "Mic");
    EXPECT_EQ(built.VComp, "x264enc");
    EXPECT_EQ(built.AComp, "lamemp3enc");
    EXPECT_EQ(built.VCapSource, "Velano Test Camera");
    // The page's own choices: preview, capture and frames; no audio, no temporary file.
    EXPECT_TRUE(built.WantPreview && built.WantCapture && built.WantBitmaps);
    EXPECT_FALSE(built.WantAudio || built.WantAudioPreview || built.UseTempFile || built.DoPreallocFile);
    EXPECT_TRUE(built.VCompState.empty());
}

TEST(CarriedSetup, AFreshPageBuildsTheFileDefaults)
{
    // An untouched CarriedSetup builds full DV size, 24 bits and empty audio source and video
    // compressor.
    const TGraphConfig built = buildSetup(CarriedSetup{}, "Cam");
    EXPECT_EQ(built.DVResolution, TDVResolution::dvrFull);
    EXPECT_EQ(built.PixelFormat, TPixelFormat::pf24bit);
    EXPECT_EQ(built.ACapSource, "");
    EXPECT_EQ(built.VComp, "");
}

TEST(LiveViewLayout, TwoViewsShareThePanelWidthWhenTooNarrow)
{
    double last = 1.0;
    // Frame 1056 x 704 has ratio 1.5; views 500 high (560 less 60) would be 750 wide each, 1500 in
    // all, more than the 1200 panel, so each gets half the width, 600, and 600 / 1.5 = 400 high.
    const auto size = liveViewLayout(last, 1056, 704, 560, 1200);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (ViewSize{600, 400}));
    EXPECT_DOUBLE_EQ(last, 1.5);
    // The same ratio again changes nothing.
    EXPECT_FALSE(liveViewLayout(last, 960, 640, 560, 1200));
    // A wide panel: as high as the room above it less 60.
    double fresh = 1.0;
    // With a 1600-wide panel the two 750-wide views fit, so the height of 500 stands.
    EXPECT_EQ(*liveViewLayout(fresh, 1056, 704, 560, 1600), (ViewSize{750, 500}));
    // A square frame right after "Pokaż podgląd" keeps the views as they are.
    double square = 1.0;
    // The square frame's ratio 1.0 equals the starting value of last, so no new layout is given.
    EXPECT_FALSE(liveViewLayout(square, 500, 500, 560, 1200));
}

TEST(CanonTv, WhatZapiszUstawiniaStores)
{
    const std::vector<std::string> tvList = {"30\"", "125", "250"};
    // An empty Tv asks for no write at all.
    EXPECT_FALSE(canonTvToStore("", true, tvList).write);

    // Applied, the chosen Tv goes to both tv and edit3, and bulb takes the list's first entry,
    // 30".
    const TvToStore applied = canonTvToStore("125", true, tvList);
    EXPECT_TRUE(applied.write);
    EXPECT_EQ(applied.tv, "125");
    EXPECT_EQ(applied.bulb, "30\"");
    EXPECT_EQ(applied.edit3, "125");

    // Not applied, all three values are written empty.
    const TvToStore cleared = canonTvToStore("125", false, tvList);
    EXPECT_TRUE(cleared.write);
    EXPECT_EQ(cleared.tv, "");
    EXPECT_EQ(cleared.bulb, "");
    EXPECT_EQ(cleared.edit3, "");
}

TEST(CanonTv, AnEmptyTvWritesNoKey)
{
    testing::TempHome home;
    // Comparing the whole file shows an empty Tv leaves config.ini byte for byte as it was.
    home.write("config.ini", "[options]\r\nCanonTv=250\r\n");
    storeCanonTv(canonTvToStore("", true, {"30\""}));
    EXPECT_EQ(home.read("config.ini"), "[options]\r\nCanonTv=250\r\n");
    storeCanonTv(canonTvToStore("125", true, {"30\""}));
    EXPECT_EQ(getfieldbyini("CanonTv", ""), "125");
    EXPECT_EQ(getfieldbyini("CanonTvBulb", ""), "30\"");
}

} // namespace
} // namespace velano::admin
