#pragma once

#include <string>

namespace velano::booth {

// One booth per installation: an advisory lock on "Velano.lock" in the program folder,
// held for the life of the process (the kernel drops it when the process dies, so a
// crashed booth never blocks the next start).
class SingleInstance {
public:
    explicit SingleInstance(const std::string &lockFile);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another booth holds the lock.
    bool acquired() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace velano::booth
