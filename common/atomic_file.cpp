#include "atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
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

// The mode a replacement gets: the existing file's, else the access asked for.
mode_t modeFor(const fs::path &target, FileAccess access)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    return access == FileAccess::Private ? 0600 : 0644;
}

// A blocking flock that another signal would restart is woken by this one instead: the
// handler does nothing, and it is installed without SA_RESTART.
void onLockAlarm(int) {}

int lockAlarmSignal()
{
    static const int signal = [] {
        const int number = SIGRTMIN + 3;
        struct sigaction action {};
        action.sa_handler = onLockAlarm;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
        return number;
    }();
    return signal;
}

// Takes the flock, waiting in the kernel's queue (polling loses to a program that writes
// in a tight loop) until the deadline at most: a timer aimed at this thread interrupts
// the wait, and fires again every 20 ms in case a signal came just before the wait began.
bool lockUntil(int fd, std::chrono::steady_clock::time_point deadline)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    // A file system without flock leaves the write unlocked, as a missing lock file does.
    if (errno != EWOULDBLOCK)
        return true;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return false;
    const int signal = lockAlarmSignal();
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = ::gettid(); // glibc 2.36 names the member only so
    timer_t timer{};
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return false;
    sigset_t wake;
    sigset_t previous;
    sigemptyset(&wake);
    sigaddset(&wake, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &wake, &previous);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(nanos / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(nanos % 1000000000);
    when.it_interval.tv_nsec = 20000000;
    ::timer_settime(timer, 0, &when, nullptr);
    bool locked = false;
    while (!locked) {
        locked = ::flock(fd, LOCK_EX) == 0;
        if (!locked && (errno != EINTR || std::chrono::steady_clock::now() >= deadline))
            break;
    }
    ::timer_delete(timer);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return locked;
}

// "velano-tool (pid 1234)" for the process /proc/locks names as holding a lock on the
// file, or "" when the kernel does not say.
std::string lockHolder(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    std::ostringstream device;
    device << std::hex;
    device.width(2);
    device.fill('0');
    device << major(info.st_dev) << ':';
    device.width(2);
    device << minor(info.st_dev) << ':' << std::dec << info.st_ino;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->"
        // after the number.
        std::istringstream words(line);
        std::string number, kind, mode, access, pid, file;
        words >> number >> kind >> mode >> access >> pid >> file;
        if (kind == "->" || file != device.str())
            continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        std::getline(comm, name);
        return (name.empty() ? std::string("a program") : name) + " (pid " + pid + ")";
    }
    return {};
}

} // namespace

fs::path writeTarget(const fs::path &path)
{
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            throw std::runtime_error("cannot follow the link " + current.string() + ": " + ec.message());
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw std::runtime_error(path.string() + " is a symbolic link that leads round in a loop (or through more than 40 "
                                             "links): it cannot be read or written");
}

void writeFileAtomically(const fs::path &path, std::string_view bytes, FileDurability durability, FileAccess access)
{
    const bool durable = durability == FileDurability::Durable;
    static thread_local std::mt19937 random{std::random_device{}()};
    const fs::path target = writeTarget(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const mode_t mode = modeFor(target, access);
    // A name already taken (a write cut short left it, or a forked process drew the
    // same number) is passed over for another.
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder / ("." + target.filename().string() + "." + std::to_string(random() % 1000000) + ".tmp");
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const std::string through = target == path ? "" : " (the target of the link " + path.string() + ")";
        throw std::runtime_error("cannot write " + target.string() + through + ": no new file can be made in " +
                                 folder.string() + ": " + std::strerror(errno));
    }
    if (::fchmod(fd, mode) != 0) {
        const auto error = systemError("cannot set the mode of", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        throw error;
    }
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
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const auto error = systemError("cannot replace", target);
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
    const auto seconds = [&] { return std::to_string((wait.count() + 999) / 1000) + " s"; };
    {
        // One thread of the process holds a file's lock at a time; the same thread may
        // nest. The process mutex guards only the table, never a wait for the file.
        std::unique_lock guard(g_locksMutex);
        const bool free = g_locksReleased.wait_until(guard, deadline, [&] {
            auto it = g_locks.find(m_key);
            return it == g_locks.end() || it->second.owner == std::this_thread::get_id();
        });
        if (!free)
            throw FileLockTimeout("the lock " + m_key + " is held by another thread of this program (waited " +
                                  seconds() + ")");
        HeldLock &held = g_locks[m_key];
        if (held.depth++ > 0)
            return;
        held.owner = std::this_thread::get_id();
    }
    // This thread owns the entry; other threads wanting this file wait on the table, and
    // writers of other files are not held back.
    const int fd = ::open(m_key.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Without a lock file (a read-only folder) the write that follows fails on its own.
    if (fd >= 0 && !lockUntil(fd, deadline)) {
        const std::string holder = lockHolder(fd);
        ::close(fd);
        std::lock_guard guard(g_locksMutex);
        g_locks.erase(m_key);
        g_locksReleased.notify_all();
        throw FileLockTimeout("the lock " + m_key + " is held by " + (holder.empty() ? "another program" : holder) +
                              "; gave up after " + seconds());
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
