#pragma once

#include <string>

namespace velano::signpad {

// The pad's window title and application name; the booth finds the pad by it.
inline constexpr const char *kPadTitle = "kvsignt";

// The close request: the booth connects to the pad's local socket, named after the
// title, and writes kCloseRequest. The pad saves the signature, answers kSavedAnswer
// (or kFailedAnswer + reason) and ends. A booth that cannot connect finds no pad.
inline constexpr const char *kCloseRequest = "close\n";
inline constexpr const char *kSavedAnswer = "saved";
inline constexpr const char *kFailedAnswer = "failed";

// $XDG_RUNTIME_DIR/kvsignt-<installation tag>, or, without a runtime folder, the
// temporary folder's "kvsignt-<installation tag>-" + user id: private to the user, so no
// other user can close the pad, and to the installation (the program folder), so two
// booths or test runs on one machine never close each other's pad.
std::string closeRequestSocketPath();

// Twelve hexadecimal digits derived from a program folder's path.
std::string installationTag(const std::string &programFolder);

} // namespace velano::signpad
