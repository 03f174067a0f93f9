#pragma once

#include <string>
#include <vector>

namespace velano::tool {

// One line of the doctor's checklist.
struct DoctorLine {
    enum class Level { Ok, Warn, Fail };
    Level level = Level::Ok;
    std::string subject; // "settings", "patterns", "camera", ...
    std::string text;    // what was found
    std::string fix;     // in words; empty on OK lines
};

// Checks the installation in the program folder: settings (readable, known keys, values
// of the right type), an active pattern with its files, the guest pages and the skin,
// the camera, the default printer with its state and paper, the disk space for "arc",
// the sends waiting in the outbox,
// the access code and the clock. Needs no display; asks devices only as far as a quick
// look takes.
std::vector<DoctorLine> runDoctor();

// "OK    settings: ..." / "WARN  ...; fix: ..." with a line end.
std::string formatDoctorLine(const DoctorLine &line);

} // namespace velano::tool
