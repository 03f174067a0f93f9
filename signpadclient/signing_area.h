#pragma once

#include <optional>
#include <string>

namespace velano::signpad {

// Where the signature page wants the pad: its signing area on the screen, in pixels. The
// booth passes it on the pad's command line after the thumbnail as "--area=L,T,W,H"; it
// counts as none of the pad's numbered parameters.
struct SigningArea {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const SigningArea &) const = default;
};

inline constexpr const char *kAreaOption = "--area=";

std::string areaArgument(const SigningArea &area);
// The area of an argument that starts with kAreaOption; nullopt for anything else, or
// for an area without width or height.
std::optional<SigningArea> parseAreaArgument(const std::string &argument);

} // namespace velano::signpad
