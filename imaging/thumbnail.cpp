// The booth's thumbnail of a pattern entry: what the guest sees on the pattern page.
#include "pattern_library.h"

#include "codecs.h"
#include "compose.h"
#include "draw.h"
#include "paths.h"
#include "resample.h"
#include "settings.h"
#include "slot_layer.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace velano::imaging {
namespace fs = std::filesystem;

namespace {

// The page is drawn at least at this resolution and then scaled to the thumbnail's size.
constexpr int kThumbnailDpi = 72;

std::string existingFile(const std::string &relative)
{
    if (trim(relative).empty())
        return {};
    const fs::path path = resolvePath(relative);
    std::error_code ec;
    return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

} // namespace

Size thumbnailSize(int pageWidthMm, int pageHeightMm, Size box)
{
    if (pageWidthMm <= 0 || pageHeightMm <= 0 || box.width <= 0)
        return {};
    int width = box.width;
    int height = static_cast<int>(truncToInt(static_cast<double>(pageHeightMm) * width / pageWidthMm));
    if (box.height > 0 && height > box.height) {
        height = box.height;
        width = static_cast<int>(truncToInt(static_cast<double>(pageWidthMm) * height / pageHeightMm));
    }
    return {std::max(width, 1), std::max(height, 1)};
}

void MakeThumbnail(int number, const std::string &thumbnail, const std::string &prefix, Size box)
{
    const PatternEntry entry = PatternEntry::load(prefix, number);
    const ComposeSettings settings = readComposeSettings();
    const int widthMm = entry.pageWidthMm(), heightMm = entry.pageHeightMm();
    const Size size = thumbnailSize(widthMm, heightMm, box);
    if (size.width <= 0)
        throw ImageError("invalid page size of " + prefix + std::to_string(number));
    // Drawn at no less than the thumbnail's own resolution, so the scaling only ever shrinks.
    const int r = std::max(kThumbnailDpi, static_cast<int>(std::ceil(size.width * 25.4 / widthMm)));
    const int pageWidth = mmToPixelsTrunc(widthMm, r), pageHeight = mmToPixelsTrunc(heightMm, r);
    if (pageWidth <= 0 || pageHeight <= 0)
        throw ImageError("invalid page size of " + prefix + std::to_string(number));
    Image page = Image::rgb(pageWidth, pageHeight); // black

    const std::string background = existingFile(prefix + "/" + trim(entry.backgroundName()));
    if (!background.empty())
        stretchOver(page, loadPicture(background), 0, 0, pageWidth, pageHeight);
    const bool hasBackground = !background.empty();

    // The model photo drawn into every slot; without it the slot shows the canvas colour.
    const std::string modelName =
        getfieldbyini("imgthumb", "zdjecie-wzorcowe.png", false, kOptions, true, kSisterProduct);
    const std::string model = existingFile("lang_pol/patterns/" + modelName);
    Image modelPicture;
    if (!model.empty())
        modelPicture = loadPicture(model);
    const bool keyCanvas = settings.chngetowhite && hasBackground;
    const Rgb canvasColour = keyCanvas ? Rgb{0, 255, 0} : colourToRgb(settings.pageColour);

    drawModelSlots(page, entry, modelPicture, canvasColour, r, settings, hasBackground);

    const std::string overlay = existingFile(prefix + "/" + trim(entry.overlayName()));
    if (!overlay.empty())
        stretchOver(page, readPng(overlay), 0, 0, pageWidth, pageHeight);

    const Image small = resizeLanczos(page, size.width, size.height);
    const fs::path target(thumbnail);
    ensureFolder(target.parent_path());
    writeJpeg(small, thumbnail, kJpegQuality);
}

} // namespace velano::imaging
