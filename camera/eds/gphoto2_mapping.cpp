/*
 * Translates between gphoto2 configuration widget values and the driver's EDS property codes and
 * status codes. codeForChoice turns a camera choice into a code: through the exposure name tables
 * for ISO and Tv, through keywords for battery and save target, and by position in the widget's
 * list otherwise. choiceForCode goes the other way by running codeForChoice over each choice.
 * tvNameFromValue first brings the several Tv spellings to the table's names.
 */
#include "gphoto2_mapping.h"

#include "exposure_tables.h"

#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-result.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velano::eds::gphoto2 {
namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool allDigits(const std::string &text)
{
    // Empty text is rejected here, so "1/" with its empty denominator fails without a check of its
    // own.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<EdsUInt32> indexOf(const std::string &choice, const std::vector<std::string> &choices)
{
    auto found = std::find(choices.begin(), choices.end(), choice);
    if (found == choices.end())
        return std::nullopt;
    return static_cast<EdsUInt32>(found - choices.begin());
}

} // namespace

std::vector<std::string> widgetNames(EdsPropertyID id)
{
    switch (id) {
    case kEdsPropID_ISOSpeed:
        return {"iso", "isospeed"};
    case kEdsPropID_Tv:
        return {"shutterspeed", "shutterspeed2", "eos-shutterspeed"};
    case kEdsPropID_Av:
        return {"aperture", "f-number"};
    case kEdsPropID_AEMode:
        return {"autoexposuremode", "autoexposuremodedial", "expprogram"};
    case kEdsPropID_WhiteBalance:
        return {"whitebalance"};
    case kEdsPropID_JpegQuality:
    case kEdsPropID_ImageQuality:
        return {"imageformat", "imagequality"};
    case kEdsPropID_BatteryLevel:
        return {"batterylevel"};
    case kEdsPropID_SaveTo:
        return {"capturetarget"};
    default:
        return {};
    }
}

namespace {

// A plain PTP body's exposure time in seconds, as libgphoto2 shows it ("0.0166s",
// "30.0000s"): tenths of a second and longer read as seconds, shorter ones as the
// nearest fraction the Tv table names.
std::optional<std::string> tvNameFromSeconds(const std::string &value)
{
    if (value.size() < 2 || value.back() != 's')
        return std::nullopt;
    const std::string number = value.substr(0, value.size() - 1);
    const auto dot = number.find('.');
    // Both sides of the point must be all digits, so "5s" or ".5s" give nullopt here.
    if (dot == std::string::npos || !allDigits(number.substr(0, dot)) || !allDigits(number.substr(dot + 1)))
        return std::nullopt;
    const double seconds = std::stod(number);
    if (seconds <= 0)
        return std::nullopt;
    // From 0.29 s up the value is rounded to tenths: 0.5000s gives tenths 5, whole "0", name 0"5;
    // 30.0000s gives 300, name 30"; 8.0000s gets the table's padded " 8\"".
    if (seconds >= 0.29) {
        const long tenths = std::lround(seconds * 10);
        const std::string whole = std::to_string(tenths / 10);
        if (tenths % 10 != 0)
            return whole + "\"" + std::to_string(tenths % 10);
        return whole == "8" ? std::string(" 8\"") : whole + "\"";
    }
    std::optional<std::string> nearest;
    double best = 0;
    for (const TPropList &row : TvNames) {
        if (!allDigits(row.Name))
            continue;
        // log(denominator × seconds) is zero when 1/denominator equals the time, so its absolute
        // value measures the distance either way. For 0.0166s, 60 gives |log 0.996|, less than
        // 50's |log 0.83| or 80's |log 1.33|, so the name is "60". On a tie the earlier row stays,
        // because the test is strict.
        const double distance = std::fabs(std::log(std::stod(row.Name) * seconds));
        if (!nearest || distance < best) {
            nearest = row.Name;
            best = distance;
        }
    }
    return nearest;
}

} // namespace

std::optional<std::string> tvNameFromValue(const std::string &value)
{
    if (auto name = tvNameFromSeconds(value))
        return name;
    if (lower(value) == "bulb")
        return std::string("Bulb");
    // "1/125" gives "125". Integer division makes 1/2 into 0"5 and 1/3 into 0"3, since 10/3 is 3.
    if (value.rfind("1/", 0) == 0 && allDigits(value.substr(2))) {
        const std::string denominator = value.substr(2);
        // 1/2 and 1/3 s are shown as tenths of a second.
        if (denominator == "2" || denominator == "3")
            return "0\"" + std::to_string(10 / std::stoi(denominator));
        return denominator;
    }
    // Whole seconds: "30" gives 30", and "8" gives the padded " 8\"" that the table uses.
    if (allDigits(value))
        return value == "8" ? std::string(" 8\"") : value + "\"";
    const auto dot = value.find('.');
    // A decimal such as "1.3" becomes 1"3.
    if (dot != std::string::npos && allDigits(value.substr(0, dot)) && allDigits(value.substr(dot + 1)))
        return value.substr(0, dot) + "\"" + value.substr(dot + 1);
    return std::nullopt;
}

std::optional<EdsUInt32> codeForChoice(EdsPropertyID id, const std::string &choice,
                                       const std::vector<std::string> &choices)
{
    switch (id) {
    case kEdsPropID_ISOSpeed:
        if (lower(choice) == "auto")
            return 0;
        return codeByName(IsoNames, choice);
    case kEdsPropID_Tv:
        // A shared name such as 20" gives the later of its two codes, 0x15. A name the table lacks
        // gives nullopt.
        if (auto name = tvNameFromValue(choice))
            return codeByName(TvNames, *name);
        return std::nullopt;
    case kEdsPropID_BatteryLevel:
        return batteryPercent(choice);
    case kEdsPropID_SaveTo: {
        const std::string word = lower(choice);
        // The tests look for substrings of the lower-cased text, and "ram" is tested first, so a
        // choice holding both words counts as host.
        if (word.find("ram") != std::string::npos)
            return kEdsSaveTo_Host;
        if (word.find("card") != std::string::npos)
            return kEdsSaveTo_Camera;
        return std::nullopt;
    }
    default:
        // Every other id, AE mode and aperture included, is coded by its position in choices, so
        // the codes follow the order of the camera's list.
        return indexOf(choice, choices);
    }
}

std::optional<std::string> choiceForCode(EdsPropertyID id, EdsUInt32 code, const std::vector<std::string> &choices)
{
    switch (id) {
    case kEdsPropID_ISOSpeed:
    case kEdsPropID_Tv: {
        // The first choice that maps back to the code; names shared by two codes map to
        // the later row, so either code of such a pair finds the camera's one choice.
        const auto &table = id == kEdsPropID_Tv ? TvNames : IsoNames;
        std::optional<std::string> byName;
        if (auto row = findByCode(table, code))
            byName = table[*row].Name;
        for (const std::string &choice : choices) {
            // For each choice, three tests run in order, and the first choice that passes any of
            // them is returned. Each codeForChoice call scans the table again.
            const auto mapped = codeForChoice(id, choice, choices);
            if (mapped && *mapped == code)
                return choice;
            // This catches the earlier code of a shared name. Code 0x14 looks up 20", and the
            // choice "20" normalises to that same name even though it maps to 0x15.
            if (byName && id == kEdsPropID_Tv && tvNameFromValue(choice) == byName)
                return choice;
            if (byName && id == kEdsPropID_ISOSpeed && choice == *byName)
                return choice;
        }
        return std::nullopt;
    }
    case kEdsPropID_BatteryLevel:
        return std::nullopt;
    case kEdsPropID_SaveTo:
        return captureTargetChoice(code, choices);
    default:
        if (code < choices.size())
            return choices[code];
        return std::nullopt;
    }
}

EdsUInt32 batteryPercent(const std::string &text)
{
    std::string digits;
    // Takes the first run of digits and stops at the next non-digit: "85%" gives 85, "Level 3 of
    // 4" gives 3.
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (!digits.empty())
            break;
    }
    // Up to three digits are capped at 100. Longer numbers fall through to the word checks and end
    // as 0xFFFFFFFF.
    if (!digits.empty() && digits.size() <= 3)
        return std::min<EdsUInt32>(static_cast<EdsUInt32>(std::stoul(digits)), 100);
    const std::string word = lower(text);
    if (word == "full")
        return 100;
    if (word == "normal")
        return 75;
    if (word == "half")
        return 50;
    if (word == "low")
        return 25;
    if (word == "empty")
        return 0;
    return 0xFFFFFFFF;
}

std::optional<std::string> captureTargetChoice(EdsUInt32 saveTo, const std::vector<std::string> &choices)
{
    const bool host = saveTo == kEdsSaveTo_Host;
    for (const std::string &choice : choices) {
        const std::string word = lower(choice);
        if (host && word.find("ram") != std::string::npos)
            return choice;
        if (!host && word.find("card") != std::string::npos)
            return choice;
    }
    return std::nullopt;
}

EdsError statusFromResult(int result)
{
    // Any result not listed here, other GP_ERROR codes included, becomes EDS_ERR_INTERNAL_ERROR.
    switch (result) {
    case GP_OK:
        return EDS_ERR_OK;
    case GP_ERROR_IO_USB_CLAIM:
    case GP_ERROR_IO_LOCK:
        return EDS_ERR_COMM_PORT_IS_IN_USE;
    case GP_ERROR_CAMERA_BUSY:
        return EDS_ERR_DEVICE_BUSY;
    case GP_ERROR_MODEL_NOT_FOUND:
    case GP_ERROR_IO_USB_FIND:
    case GP_ERROR_UNKNOWN_PORT:
        return EDS_ERR_DEVICE_NOT_FOUND;
    case GP_ERROR_NOT_SUPPORTED:
        return EDS_ERR_NOT_SUPPORTED;
    case GP_ERROR_BAD_PARAMETERS:
        return EDS_ERR_INVALID_PARAMETER;
    case GP_ERROR_CANCEL:
        return EDS_ERR_OPERATION_CANCELLED;
    case GP_ERROR_NO_MEMORY:
    case GP_ERROR_NO_SPACE:
        return EDS_ERR_FILE_WRITE_ERROR;
    case GP_ERROR_IO:
    case GP_ERROR_IO_INIT:
    case GP_ERROR_IO_READ:
    case GP_ERROR_IO_WRITE:
    case GP_ERROR_IO_UPDATE:
    case GP_ERROR_IO_USB_CLEAR_HALT:
    case GP_ERROR_TIMEOUT:
        return EDS_ERR_COMM_DISCONNECTED;
    default:
        return EDS_ERR_INTERNAL_ERROR;
    }
}

} // namespace velano::eds::gphoto2
