#pragma once

#include <string>

namespace velano::booth {

// The language folder the booth reads its guest-facing texts from.
inline constexpr const char *kBoothLanguage = "lang_pol";

// The panel's caption for a code: the language text of its key (written with its
// default when missing); code 4 adds two blanks and the printer state words; any other
// code above 0 reads "Error :" + code; 0 gives "".
std::string statusMessage(int code, const std::string &printerStateWords = {});

// The panel's second line, telling the guest what to do: a language text with a
// default, one for the faults that clear themselves and one for those that need the
// operator; 0 gives "". For the Canon's fault (8), while the desktop's volume monitor
// runs, a second line names it and the command that frees the camera.
std::string statusHint(int code);

// What the thank-you page tells a guest whose sheet the printer aborted and which will be
// printed again once the printer is ready (a language text with a default).
std::string reprintNotice();

// Start-up reads the texts of the status keys so that a fresh language file receives
// them, with the shorter start-up defaults for "kvmessage005" and "kvmessage006".
void readStartupStatusTexts();

} // namespace velano::booth
