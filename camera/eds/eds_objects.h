/*
 * Defines the reference-counted objects behind the Eds handles, each starting with one reference
 * in its atomic count and destroyed through a virtual destructor. Camera lists, cameras and items
 * hold Device and HeldPicture through shared_ptr, so a camera or item handle can outlive the list
 * it came from. Streams carry the progress callback settings beside a write method: the file
 * stream writes and flushes each chunk, and the memory stream appends it to a string.
 */
#pragma once

// The counted objects behind the Eds references. Internal to camera/eds.

#include "eds.h"
#include "eds_backend.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace velano::eds {

struct EdsObject {
    // Starts at one because the creator holds the first reference.
    std::atomic<int> refs{1};
    virtual ~EdsObject() = default;
};

namespace detail {

struct CameraListObject final : EdsObject {
    std::vector<std::shared_ptr<Device>> cameras;
};

struct CameraObject final : EdsObject {
    std::shared_ptr<Device> device;
};

struct ItemObject final : EdsObject {
    std::shared_ptr<Device> device;
    std::shared_ptr<HeldPicture> file;
};

struct StreamObject : EdsObject {
    EdsProgressCallback progress = nullptr;
    EdsProgressOption progressOption = kEdsProgressOption_NoReport;
    EdsVoid *progressContext = nullptr;
    virtual bool write(const char *data, size_t size) = 0;
};

struct FileStreamObject final : StreamObject {
    std::FILE *file = nullptr;
    ~FileStreamObject() override
    {
        if (file)
            std::fclose(file);
    }
    bool write(const char *data, size_t size) override
    {
        // The flush after each chunk makes a failed flush show up as false on that chunk rather
        // than only at close.
        return std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0;
    }
};

struct MemoryStreamObject final : StreamObject {
    std::string bytes;
    bool write(const char *data, size_t size) override
    {
        bytes.append(data, size);
        return true;
    }
};

struct EvfImageObject final : EdsObject {
    MemoryStreamObject *stream = nullptr; // retained while the image lives
    ~EvfImageObject() override;
};

} // namespace detail
} // namespace velano::eds
