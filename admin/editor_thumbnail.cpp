#include "editor_thumbnail.h"

#include "codecs.h"
#include "log.h"
#include "pattern_entries.h"
#include "text.h"
#include "thumbnail.h"

#include <algorithm>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

namespace velano::admin {
namespace fs = std::filesystem;
using namespace velano::imaging;

namespace {

constexpr int kThumbnailDpi = 72;

// The model photo: the installation's file, or the one built in when it is missing.
Image modelPhoto()
{
    const fs::path path = modelPhotoPath();
    std::error_code ec;
    if (fs::is_regular_file(path, ec))
        return loadPicture(path.string());
    addtolog("thumb no found:" + path.string());
    return builtInModelPicture();
}

} // namespace

Image builtInModelPicture()
{
    // The decoder reads files: the resource is handed to it as an anonymous memory file.
    const std::string_view png = builtInModelPhoto();
    const int fd = memfd_create("velano-model-photo", MFD_CLOEXEC);
    if (fd < 0)
        throw ImageError("the built-in model photo cannot be opened");
    const bool written = write(fd, png.data(), png.size()) == static_cast<ssize_t>(png.size());
    Image picture;
    try {
        if (!written)
            throw ImageError("the built-in model photo cannot be opened");
        picture = readPng("/proc/self/fd/" + std::to_string(fd));
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    return picture;
}

void MakeEditorThumbnail(const EntryName &name)
{
    MakeEditorThumbnail(entryThumbnail(name), name.prefix == kFrames, name.number, name.prefix == kIdentifiers);
}

void MakeEditorThumbnail(const std::string &path, bool frame, int number, bool identifier)
{
    const std::string prefix = identifier ? kIdentifiers : frame ? kFrames : kBackgrounds;
    const PatternEntry entry = PatternEntry::load(prefix, number);
    // 640 pixels high, as wide as the page at 72 dots per inch is in proportion.
    const int pageWidth = mmToPixelsTrunc(entry.pageWidthMm(), kThumbnailDpi),
              pageHeight = mmToPixelsTrunc(entry.pageHeightMm(), kThumbnailDpi);
    if (pageWidth <= 0 || pageHeight <= 0)
        throw ImageError("invalid page size of " + prefix + std::to_string(number));
    const int width =
        static_cast<int>(truncToInt(static_cast<double>(pageWidth) / pageHeight * kEditorThumbnailHeight));
    saveThumbnail(drawThumbnail(entry, modelPhoto(), {std::max(width, 1), kEditorThumbnailHeight}), path);
}

} // namespace velano::admin
