#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velano {

// How far a replacement is made durable. Settings and job files are flushed to disk
// before the rename (Durable). Pictures that the next visit makes again skip the flush
// (Replaceable), which would cost more than composing them; a reader still never sees
// half of one.
enum class FileDurability { Durable, Replaceable };

// Who may read a file that a replacement creates. A file that exists keeps its own mode
// either way, so an operator's chmod stays.
enum class FileAccess { Shared, Private }; // 0644 or 0600 for a new file

// Replaces a whole file safely: the bytes go to a temporary file in the target's folder
// (made 0600, so nothing is readable while it is written), are flushed to disk (when
// Durable), then renamed over the old file, so a power cut leaves either the old or the
// new file, never half of one. A symbolic link is kept: the write goes through to the
// file it leads to. Throws std::runtime_error on failure.
void writeFileAtomically(const std::filesystem::path &path, std::string_view bytes,
                         FileDurability durability = FileDurability::Durable, FileAccess access = FileAccess::Shared);

// The file a write of path lands on: path itself, or the end of its chain of symbolic
// links (which need not exist yet). Throws std::runtime_error naming the link when the
// chain leads round in a loop or is too long to follow.
std::filesystem::path writeTarget(const std::filesystem::path &path);

// Removes the temporary files writeFileAtomically left for path when a write was cut
// short (a kill or a power cut between create and rename). Only files of that naming
// and older than minimumAge go, so a write in progress elsewhere keeps its file; call it
// under the file's lock.
void removeStaleTemporaries(const std::filesystem::path &path,
                            std::chrono::seconds minimumAge = std::chrono::minutes(10));

// Reads a whole file; throws std::runtime_error when it cannot be read.
std::string readFileBytes(const std::filesystem::path &path);

// A lock that was not free within the wait. The message names the file and, where the
// kernel tells (/proc/locks), the program that holds it.
class FileLockTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Holds an advisory lock on "<path>.lock" for the lifetime of the object, so
// read-modify-write cycles on one file are serialised between processes. Nested locks
// on the same file within one process are counted, not taken twice. Waiting for the
// lock, whether another program or another thread of this one holds it, lasts at most
// wait (a stopped or hung holder must not stop its writers for good); then the
// constructor throws FileLockTimeout.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path &path,
                      std::chrono::milliseconds wait = std::chrono::milliseconds(3000));
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    std::string m_key;
};

} // namespace velano
