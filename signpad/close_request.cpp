/*
 * Builds the socket path for close requests: the pad's title in the session's runtime folder,
 * otherwise a per-user name in the temp folder.
 */
#include "close_request.h"

#include <QDir>

#include <cstdlib>
#include <unistd.h>

namespace velano::signpad {

std::string closeRequestSocketPath()
{
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/" + kPadTitle;
    return QDir::tempPath().toStdString() + "/" + kPadTitle + "-" + std::to_string(::getuid());
}

} // namespace velano::signpad
