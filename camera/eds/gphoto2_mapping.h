#pragma once

// How the gphoto2 backend turns the camera's configuration widgets into the driver's
// property codes and back. Pure functions, no camera needed.
//
// ISO and Tv choices become the codes of the driver's name tables through the names the
// camera shows ("1/125" is the Tv "125", "0.5" is 0"5, "30" is 30"; an ISO "400" is 400).
// AE mode, aperture, white balance, JPEG quality and the save target have no fixed table:
// their code is the position of the choice in the camera's own list.

#include "eds.h"

#include <optional>
#include <string>
#include <vector>

namespace velano::eds::gphoto2 {

// Widget names to try, in order, for a property id; empty when the id is not mapped.
std::vector<std::string> widgetNames(EdsPropertyID id);

// The Tv table's name for a gphoto2 shutter-speed value ("1/125" → "125", "8" → " 8\"").
std::optional<std::string> tvNameFromValue(const std::string &value);

// The code of one choice of a property, given the widget's choices in order.
std::optional<EdsUInt32> codeForChoice(EdsPropertyID id, const std::string &choice,
                                       const std::vector<std::string> &choices);
// The choice that stands for a code; nullopt when the camera offers none.
std::optional<std::string> choiceForCode(EdsPropertyID id, EdsUInt32 code, const std::vector<std::string> &choices);

// "85%", "Full", "Low" → a percentage (0xFFFFFFFF when it cannot be told).
EdsUInt32 batteryPercent(const std::string &text);

// The capture target choice for a save destination: host → the camera's RAM, else the card.
std::optional<std::string> captureTargetChoice(EdsUInt32 saveTo, const std::vector<std::string> &choices);

// A libgphoto2 result as a status code.
EdsError statusFromResult(int result);

} // namespace velano::eds::gphoto2
