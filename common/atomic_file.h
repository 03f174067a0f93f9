#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace velano {

// How far a replacement is made durable. Settings and job files are flushed to disk
// before the rename (Durable). Pictures that the next visit makes again skip the flush
// (Replaceable), which would cost more than composing them; a reader still never sees
// half of one.
enum class FileDurability { Durable, Replaceable };

// Replaces a whole file safely: the bytes go to a temporary file in the same folder,
// are flushed to disk (when Durable), then renamed over the old file, so a power cut
// leaves either the old or the new file, never half of one. Throws std::runtime_error
// on failure.
void writeFileAtomically(const std::filesystem::path &path, std::string_view bytes,
                         FileDurability durability = FileDurability::Durable);

// Removes the temporary files writeFileAtomically left for path when a write was cut
// short (a kill or a power cut between create and rename). Only files of that naming
// and older than minimumAge go, so a write in progress elsewhere keeps its file; call it
// under the file's lock.
void removeStaleTemporaries(const std::filesystem::path &path,
                            std::chrono::seconds minimumAge = std::chrono::minutes(10));

// Reads a whole file; throws std::runtime_error when it cannot be read.
std::string readFileBytes(const std::filesystem::path &path);

// Holds an advisory lock on "<path>.lock" for the lifetime of the object, so
// read-modify-write cycles on one file are serialised between processes. Nested locks
// on the same file within one process are counted, not taken twice. Waiting for a lock
// held elsewhere stalls only the writers of that file; waiting for another thread of
// this process lasts at most wait, then the constructor throws std::runtime_error.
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
