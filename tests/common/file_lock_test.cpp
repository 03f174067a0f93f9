// The advisory lock around read-modify-write cycles: a lock held by another program on
// one file holds back only that file's writers, and only for a bounded time.
#include "atomic_file.h"
#include "inifile.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace velano {
namespace {

using namespace std::chrono_literals;

// The lock another program holds on "<path>.lock" (flock locks belong to an open file,
// so an open of our own stands for a second process).
class OutsideLock {
public:
    explicit OutsideLock(const std::filesystem::path &path)
        : m_fd(::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~OutsideLock() { release(); }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

TEST(FileLock, ALockHeldElsewhereOnOneFileDoesNotHoldBackWritersOfAnother)
{
    testing::TempHome home;
    const auto busy = home.file("busy.ini");
    const auto other = home.file("other.ini");
    OutsideLock outside(busy);

    // One writer waits for the busy file...
    auto waiting = std::async(std::launch::async, [&] {
        try {
            FileLock lock(busy, 1500ms);
            return true;
        } catch (const std::runtime_error &) {
            return false;
        }
    });
    std::this_thread::sleep_for(100ms);
    // ...while another file's read-modify-write goes through at once.
    const auto start = std::chrono::steady_clock::now();
    IniFile(other).write("options", "licznik", "99");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(IniFile(other).read("options", "licznik"), "99");

    // The waiting writer gets the lock once the other program lets go.
    outside.release();
    EXPECT_TRUE(waiting.get());
}

TEST(FileLock, AThreadWaitingForAnotherThreadsLockGivesUpAfterItsWait)
{
    testing::TempHome home;
    const auto busy = home.file("config.ini");
    FileLock held(busy);
    auto waiting = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(FileLock(busy, 200ms), std::runtime_error);
        return std::chrono::steady_clock::now() - start;
    });
    const auto waited = waiting.get();
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 2000ms);
    // The same thread nests, and the failed attempt left nothing behind.
    FileLock nested(busy, 200ms);
}

} // namespace
} // namespace velano
