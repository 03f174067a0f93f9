/*
 * Takes a non-blocking exclusive flock on the given file and keeps the descriptor open until
 * destruction.
 */
#include "single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velano::booth {

SingleInstance::SingleInstance(const std::string &lockFile)
{
    // With O_CLOEXEC, child processes do not inherit the descriptor, which would keep the lock
    // alive after the booth ends.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // LOCK_NB makes this fail at once, instead of waiting, when another process holds the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace velano::booth
