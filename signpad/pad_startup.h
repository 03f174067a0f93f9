#pragma once

#include "pad_layout.h"
#include "pad_window.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace velano {
class Shell;
}

namespace velano::signpad {

// The pad's start-up after its error handler is in place: the window made frameless and
// top-most, the panels hidden, then (with at least one parameter) the settings and the
// pattern read, the tmp folder prepared, and the window laid out with its stroke list
// and shell timer started. Returns nullptr when there is no parameter: the panels are
// shown again and nothing is written. params excludes the program name.
std::unique_ptr<PadWindow> startPad(Shell &shell, const std::vector<std::string> &params, ScreenSize screen);

// A button picture: the setting names a file under the language folder's "patterns";
// when that file is missing the setting is set back to its default and the default file
// is tried. Empty when neither exists.
QString buttonPicture(const std::string &languageFolder, const std::string &key, const std::string &defaultValue);

inline constexpr const char *kDefaultClearButton = "corvel-green\\przycisk-wyczysc.png";
inline constexpr const char *kDefaultCloseButton = "corvel-green\\przycisk-ok-maly.png";

} // namespace velano::signpad
