#pragma once

#include "signing_area.h"

#include <optional>
#include <string>
#include <vector>

namespace velano::signpad {

// What the pad takes from its command line. The booth passes the thumbnail's file name
// and, when its page reported one, the signing area ("--area=L,T,W,H", not counted among
// the parameters); the section prefix shows the close button, three or more parameters
// centre the window, and the fifth names the language folder.
struct PadArguments {
    int count = 0;                 // number of parameters given, the area not counted
    std::string thumbnail;         // parameter 1, e.g. "img7.jpg"
    std::string prefix = "FRAMES"; // parameter 2: section prefix of the pattern library
    std::string languageFolder = "lang_pol";
    int entry = 0; // pattern entry number from the thumbnail's digits
    std::optional<SigningArea> area;
    std::string unreadArea; // an area option that is not four numbers with a size

    bool showCloseButton() const { return count >= 2; }
    bool centred() const { return count >= 3; }
    std::string section() const { return prefix + std::to_string(entry); }
};

// params excludes the program name.
PadArguments parsePadArguments(const std::vector<std::string> &params);

// The number formed by all decimal digits of a file name, in order ("img12.jpg" gives 12).
// Only the file name counts, not the folders before it; no digits (or a number too large
// to be an entry) gives 0, which names no pattern.
int entryNumberFromFileName(const std::string &path);

} // namespace velano::signpad
