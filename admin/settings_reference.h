#pragma once

#include <string>

namespace velano::admin {

// The operator's reference of every setting as a Markdown page ("docs/settings.md"):
// one table per section of "config.ini", the settings window's keys with their caption
// first, then the keys the programs read that have no control. Built from the
// catalogue and the table of program keys only, so it changes when they change.
std::string settingsReference();

} // namespace velano::admin
