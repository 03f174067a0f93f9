#include "editor_thumbnail.h"

#include "chroma_key.h"
#include "codecs.h"
#include "compose.h"
#include "draw.h"
#include "inifile.h"
#include "log.h"
#include "paths.h"
#include "resample.h"
#include "settings.h"
#include "slot_layer.h"
#include "text.h"
#include "text_draw.h"

#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

namespace velano::admin {
namespace fs = std::filesystem;
using namespace velano::imaging;

namespace {

constexpr int kThumbnailDpi = 72;
constexpr int kMaxCaptionLines = 50;

std::string existingFile(const fs::path &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

std::string fileIn(const std::string &folder, const std::string &name)
{
    if (trim(name).empty())
        return {};
    return existingFile(resolvePathUnder(folder, trim(name)));
}

// The model photo: the installation's file, or the one built in when it is missing.
Image modelPhoto()
{
    const std::string name = getfieldbyini("imgthumb", "zdjecie-wzorcowe.png", false, kOptions, true, kSisterProduct);
    const fs::path path = resolvePath("lang_pol/patterns/" + name);
    if (!existingFile(path).empty())
        return loadPicture(path.string());
    addtolog("thumb no found:" + path.string());
    return builtInModelPicture();
}

void drawCaption(Image &page, const PatternEntry &entry)
{
    const std::string text = entry.captionText();
    if (text.empty())
        return;
    const int pixels = pointsToPixels(mmToPixelsTrunc(entry.captionSizeMm(), kThumbnailDpi));
    drawCaptionLines(page, mmToPixelsTrunc(entry.captionLeftMm(), kThumbnailDpi),
                     mmToPixelsTrunc(entry.captionTopMm(), kThumbnailDpi), text, entry.captionFont(), pixels,
                     colourToRgb(entry.captionColour()), kMaxCaptionLines);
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
    const IniDocument config = IniFile(resolvePath("config.ini")).load();
    const PatternEntry entry(prefix, number, config);
    const ComposeSettings settings = readComposeSettings();
    const std::string folder = libraryFolder(prefix);

    const int widthMm = entry.pageWidthMm(), heightMm = entry.pageHeightMm();
    const int pageWidth = mmToPixelsTrunc(widthMm, kThumbnailDpi),
              pageHeight = mmToPixelsTrunc(heightMm, kThumbnailDpi);
    if (pageWidth <= 0 || pageHeight <= 0)
        throw ImageError("invalid page size of " + prefix + std::to_string(number));
    Image page = Image::rgb(pageWidth, pageHeight);
    const Rgb fill = colourToRgb(settings.pageColour);
    page.fill(fill.r, fill.g, fill.b);

    // Under the photos: a frame's background, a background's own picture, an identifier's.
    const std::string under = fileIn(folder, frame || identifier ? entry.backgroundName() : entry.overlayName());
    if (!under.empty())
        stretchOver(page, loadPicture(under), 0, 0, pageWidth, pageHeight);

    const Image model = modelPhoto();
    // Frames are keyed only when the booth keys its photos; backgrounds and identifiers
    // always lay a keyed photo centred on the area.
    const bool keyed = !frame || settings.chngetowhite;
    const Rgb canvasColour = keyed ? Rgb{0, 255, 0} : fill;
    ComposeSettings slotSettings = settings;
    slotSettings.chngetowhite = keyed;
    drawModelSlots(page, entry, model, canvasColour, kThumbnailDpi, slotSettings, true);

    if (frame) {
        const std::string overlay = fileIn(folder, entry.overlayName());
        if (!overlay.empty())
            stretchOver(page, readPng(overlay), 0, 0, pageWidth, pageHeight);
    }

    const std::string logoName = trim(entry.logoName());
    const std::string logo = fileIn(resolvePath("patterns").string(), logoName);
    if (!logo.empty() && (containsNoCase(logoName, ".png") || containsNoCase(logoName, ".gif"))) {
        try {
            stretchOver(page, loadPicture(logo), mmToPixelsTrunc(entry.logoLeftMm(), kThumbnailDpi),
                        mmToPixelsTrunc(entry.logoTopMm(), kThumbnailDpi),
                        mmToPixelsTrunc(entry.logoWidthMm(), kThumbnailDpi),
                        mmToPixelsTrunc(entry.logoHeightMm(), kThumbnailDpi));
        } catch (const ImageError &error) {
            // A logo the picture library cannot read (GIF) is left out.
            addtolog(std::string("logo:") + error.what());
        }
    }

    drawCaption(page, entry);

    const int width =
        static_cast<int>(truncToInt(static_cast<double>(pageWidth) / pageHeight * kEditorThumbnailHeight));
    const Image thumbnail = resizeLanczos(page, std::max(width, 1), kEditorThumbnailHeight);
    ensureFolder(fs::path(path).parent_path());
    writeJpeg(thumbnail, path, kJpegQuality);
}

} // namespace velano::admin
