// The gphoto2 backend's mappings between configuration widgets and the driver's codes.
#include "eds/exposure_tables.h"
#include "eds/gphoto2_mapping.h"

#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-result.h>

#include <gtest/gtest.h>

namespace velano::eds::gphoto2 {
namespace {

// value is the camera's text for a shutter-speed choice. name and code are the expected TvNames
// label and code, or nullopt where none exists.
struct TvCase {
    const char *value;
    std::optional<std::string> name;
    std::optional<EdsUInt32> code;
};

// The brackets make an empty value visible in failure output.
void PrintTo(const TvCase &c, std::ostream *os)
{
    *os << '[' << c.value << ']';
}

class TvValue : public ::testing::TestWithParam<TvCase> {};

TEST_P(TvValue, NameAndCode)
{
    EXPECT_EQ(tvNameFromValue(GetParam().value), GetParam().name);
    // For Tv the code is found from the value alone, so an empty choice list is passed.
    EXPECT_EQ(codeForChoice(kEdsPropID_Tv, GetParam().value, {}), GetParam().code);
}

// Different notations reach the same row: "1/2", "0.5" and "0.5000s" all give "0\"5" and 0x40.
// "20" gives 0x15, the later of the two "20\"" rows. "1/12800" gets a label but no code, because
// TvNames has no such row.
INSTANTIATE_TEST_SUITE_P(
    Values, TvValue,
    ::testing::Values(TvCase{"bulb", "Bulb", 0x0C}, TvCase{"30", "30\"", 0x10}, TvCase{"20", "20\"", 0x15},
                      TvCase{"8", " 8\"", 0x20}, TvCase{"3.2", "3\"2", 0x2B}, TvCase{"2.5", "2\"5", 0x2D},
                      TvCase{"1", "1\"", 0x38}, TvCase{"0.5", "0\"5", 0x40}, TvCase{"0.3", "0\"3", 0x45},
                      TvCase{"1/2", "0\"5", 0x40}, TvCase{"1/3", "0\"3", 0x45}, TvCase{"1/4", "4", 0x48},
                      TvCase{"1/6", "6", 0x4D}, TvCase{"1/125", "125", 0x70}, TvCase{"1/8000", "8000", 0xA0},
                      TvCase{"1/12800", "12800", std::nullopt}, TvCase{"auto", std::nullopt, std::nullopt},
                      TvCase{"", std::nullopt, std::nullopt}, TvCase{"1/x", std::nullopt, std::nullopt},
                      // A plain PTP body's exposure times, in seconds.
                      TvCase{"30.0000s", "30\"", 0x10}, TvCase{"8.0000s", " 8\"", 0x20},
                      TvCase{"0.5000s", "0\"5", 0x40}, TvCase{"0.3333s", "0\"3", 0x45}, TvCase{"0.2500s", "4", 0x48},
                      TvCase{"0.0166s", "60", 0x68}, TvCase{"0.0080s", "125", 0x70}, TvCase{"0.0062s", "160", 0x73},
                      TvCase{"0.0003s", "3200", 0x95}, TvCase{"0.0000s", std::nullopt, std::nullopt},
                      TvCase{"1.s", std::nullopt, std::nullopt}),
    [](const auto &info) { return "Row" + std::to_string(info.index); });

TEST(Gphoto2Mapping, IsoChoicesByName)
{
    const std::vector<std::string> choices{"Auto", "100", "200", "400", "12800"};
    // ISO codes come from IsoNames by name. "Auto" maps to 0, and "12800" gives nullopt even
    // though the camera lists it.
    EXPECT_EQ(codeForChoice(kEdsPropID_ISOSpeed, "Auto", choices), 0u);
    EXPECT_EQ(codeForChoice(kEdsPropID_ISOSpeed, "400", choices), 0x58u);
    EXPECT_EQ(codeForChoice(kEdsPropID_ISOSpeed, "12800", choices), std::nullopt);
    EXPECT_EQ(choiceForCode(kEdsPropID_ISOSpeed, 0x58, choices), "400");
    // choiceForCode only returns a choice the camera lists; "6" is not in choices, so 0x28 gives
    // nullopt.
    EXPECT_EQ(choiceForCode(kEdsPropID_ISOSpeed, 0x28, choices), std::nullopt);
}

TEST(Gphoto2Mapping, TvCodeFindsTheCamerasChoice)
{
    const std::vector<std::string> choices{"bulb", "30", "20", "8", "0.3", "1/4", "1/20", "1/125"};
    EXPECT_EQ(choiceForCode(kEdsPropID_Tv, 0x70, choices), "1/125");
    EXPECT_EQ(choiceForCode(kEdsPropID_Tv, 0x20, choices), "8");
    // Both codes of a shared name find the camera's one choice.
    EXPECT_EQ(choiceForCode(kEdsPropID_Tv, 0x14, choices), "20");
    EXPECT_EQ(choiceForCode(kEdsPropID_Tv, 0x15, choices), "20");
    EXPECT_EQ(choiceForCode(kEdsPropID_Tv, 0x5B, choices), "1/20");
    EXPECT_EQ(choiceForCode(kEdsPropID_Tv, 0x44, choices), "0.3");
    EXPECT_EQ(choiceForCode(kEdsPropID_Tv, 0xA0, choices), std::nullopt);
}

TEST(Gphoto2Mapping, OtherPropertiesUseTheChoicePosition)
{
    const std::vector<std::string> modes{"P", "TV", "AV", "Manual"};
    // For other properties the code is the zero-based position in choices, so 4 is past the end
    // and gives nullopt.
    EXPECT_EQ(codeForChoice(kEdsPropID_AEMode, "Manual", modes), 3u);
    EXPECT_EQ(codeForChoice(kEdsPropID_AEMode, "Bulb", modes), std::nullopt);
    EXPECT_EQ(choiceForCode(kEdsPropID_AEMode, 1, modes), "TV");
    EXPECT_EQ(choiceForCode(kEdsPropID_AEMode, 4, modes), std::nullopt);
}

TEST(Gphoto2Mapping, WidgetNames)
{
    // widgetNames can return more than one name; front() is the first one, and an unknown property
    // ID gives an empty list.
    EXPECT_EQ(widgetNames(kEdsPropID_ISOSpeed).front(), "iso");
    EXPECT_EQ(widgetNames(kEdsPropID_Tv).front(), "shutterspeed");
    EXPECT_EQ(widgetNames(kEdsPropID_Av).front(), "aperture");
    EXPECT_EQ(widgetNames(kEdsPropID_BatteryLevel).front(), "batterylevel");
    EXPECT_EQ(widgetNames(kEdsPropID_SaveTo).front(), "capturetarget");
    EXPECT_TRUE(widgetNames(0x1234).empty());
}

TEST(Gphoto2Mapping, BatteryAndCaptureTarget)
{
    // A "N%" text parses to N, and the words "Full" and "Low" map to 100 and 25. "AC" gives
    // 0xFFFFFFFF, the same value the tables use for their fallback row.
    EXPECT_EQ(batteryPercent("85%"), 85u);
    EXPECT_EQ(batteryPercent("100%"), 100u);
    EXPECT_EQ(batteryPercent("Full"), 100u);
    EXPECT_EQ(batteryPercent("Low"), 25u);
    EXPECT_EQ(batteryPercent("AC"), 0xFFFFFFFFu);
    // For battery level, codeForChoice applies the same parsing and ignores the choice list.
    EXPECT_EQ(codeForChoice(kEdsPropID_BatteryLevel, "50%", {}), 50u);

    const std::vector<std::string> targets{"Internal RAM", "Memory card"};
    // The target is chosen by its text, so a camera without an "Internal RAM" entry gives nullopt
    // for kEdsSaveTo_Host.
    EXPECT_EQ(captureTargetChoice(kEdsSaveTo_Host, targets), "Internal RAM");
    EXPECT_EQ(captureTargetChoice(kEdsSaveTo_Camera, targets), "Memory card");
    EXPECT_EQ(captureTargetChoice(kEdsSaveTo_Host, {"Memory card"}), std::nullopt);
    EXPECT_EQ(codeForChoice(kEdsPropID_SaveTo, "Internal RAM", targets), kEdsSaveTo_Host);
    EXPECT_EQ(codeForChoice(kEdsPropID_SaveTo, "Memory card", targets), kEdsSaveTo_Camera);
    EXPECT_EQ(choiceForCode(kEdsPropID_SaveTo, kEdsSaveTo_Host, targets), "Internal RAM");
}

TEST(Gphoto2Mapping, ResultsAsStatusCodes)
{
    // Several libgphoto2 results map to one status: I/O and timeout errors both become
    // disconnected, USB find and model-not-found both become device-not-found, and the generic
    // error becomes internal error.
    EXPECT_EQ(statusFromResult(GP_OK), EDS_ERR_OK);
    EXPECT_EQ(statusFromResult(GP_ERROR_IO_USB_CLAIM), EDS_ERR_COMM_PORT_IS_IN_USE);
    EXPECT_EQ(statusFromResult(GP_ERROR_IO_USB_FIND), EDS_ERR_DEVICE_NOT_FOUND);
    EXPECT_EQ(statusFromResult(GP_ERROR_MODEL_NOT_FOUND), EDS_ERR_DEVICE_NOT_FOUND);
    EXPECT_EQ(statusFromResult(GP_ERROR_CAMERA_BUSY), EDS_ERR_DEVICE_BUSY);
    EXPECT_EQ(statusFromResult(GP_ERROR_IO), EDS_ERR_COMM_DISCONNECTED);
    EXPECT_EQ(statusFromResult(GP_ERROR_TIMEOUT), EDS_ERR_COMM_DISCONNECTED);
    EXPECT_EQ(statusFromResult(GP_ERROR_NOT_SUPPORTED), EDS_ERR_NOT_SUPPORTED);
    EXPECT_EQ(statusFromResult(GP_ERROR), EDS_ERR_INTERNAL_ERROR);
}

} // namespace
} // namespace velano::eds::gphoto2
