/*
 * Derives the close request socket's path from the program folder, so each installation and each
 * user gets a socket of its own.
 */
#include "close_request.h"

#include "paths.h"

#include <QDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace velano::signpad {

std::string installationTag(const std::string &programFolder)
{
    // FNV-1a, 64 bits: stable across runs and builds, unlike std::hash.
    std::uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : programFolder) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    // Keeps only the first 12 of the 16 hexadecimal digits.
    return std::string(text, 12);
}

std::string closeRequestSocketPath()
{
    const std::string name = std::string(kPadTitle) + "-" + installationTag(programFolder());
    // An unset or empty XDG_RUNTIME_DIR falls back to the temporary folder, with the user id
    // appended.
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/" + name;
    return QDir::tempPath().toStdString() + "/" + name + "-" + std::to_string(::getuid());
}

} // namespace velano::signpad
