#include "atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace velano {
namespace fs = std::filesystem;

namespace {

std::runtime_error systemError(const std::string &what, const fs::path &path)
{
    return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

struct HeldLock {
    int fd = -1;
    int depth = 0;
    std::thread::id owner;
};

std::mutex g_locksMutex;
std::condition_variable g_locksReleased;
std::map<std::string, HeldLock> g_locks;

} // namespace

void writeFileAtomically(const fs::path &path, std::string_view bytes, FileDurability durability)
{
    const bool durable = durability == FileDurability::Durable;
    static thread_local std::mt19937 random{std::random_device{}()};
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // A name already taken (a write cut short left it, or a forked process drew the
    // same number) is passed over for another.
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder / ("." + path.filename().string() + "." + std::to_string(random() % 1000000) + ".tmp");
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw systemError("cannot create", temp);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const auto error = systemError("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            throw error;
        }
        written += static_cast<size_t>(n);
    }
    if ((durable && ::fsync(fd) != 0) || ::close(fd) != 0) {
        const auto error = systemError("cannot flush", temp);
        ::unlink(temp.c_str());
        throw error;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const auto error = systemError("cannot replace", path);
        ::unlink(temp.c_str());
        throw error;
    }
    // Make the rename itself durable.
    if (!durable)
        return;
    if (const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void removeStaleTemporaries(const fs::path &path, std::chrono::seconds minimumAge)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string prefix = "." + path.filename().string() + ".";
    const auto oldest = fs::file_time_type::clock::now() - minimumAge;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
        // Only the names writeFileAtomically gives: ".<name>.<digits>.tmp".
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc) || it->last_write_time(fileEc) > oldest || fileEc)
            continue;
        fs::remove(it->path(), fileEc);
    }
}

std::string readFileBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path))
        throw std::runtime_error("cannot open " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

FileLock::FileLock(const fs::path &path, std::chrono::milliseconds wait) : m_key(path.string() + ".lock")
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto timedOut = [&] {
        return std::runtime_error("the lock " + m_key + " is held by another thread of this program");
    };
    {
        // One thread of the process holds a file's lock at a time; the same thread may
        // nest. The process mutex guards only the table, never a wait for the file.
        std::unique_lock guard(g_locksMutex);
        const bool free = g_locksReleased.wait_until(guard, deadline, [&] {
            auto it = g_locks.find(m_key);
            return it == g_locks.end() || it->second.owner == std::this_thread::get_id();
        });
        if (!free)
            throw timedOut();
        HeldLock &held = g_locks[m_key];
        if (held.depth++ > 0)
            return;
        held.owner = std::this_thread::get_id();
    }
    // This thread owns the entry; other threads wanting this file wait on the table, and
    // writers of other files are not held back. The wait for another program is the
    // kernel's queue: polling lost to a program that writes in a tight loop.
    const int fd = ::open(m_key.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Without a lock file (a read-only folder) the write that follows fails on its own.
    if (fd >= 0) {
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    std::lock_guard guard(g_locksMutex);
    g_locks[m_key].fd = fd;
}

FileLock::~FileLock()
{
    int fd = -1;
    {
        std::lock_guard guard(g_locksMutex);
        auto it = g_locks.find(m_key);
        if (it == g_locks.end() || --it->second.depth > 0)
            return;
        fd = it->second.fd;
        g_locks.erase(it);
        g_locksReleased.notify_all();
    }
    if (fd >= 0)
        ::close(fd); // closing releases the flock
}

} // namespace velano
