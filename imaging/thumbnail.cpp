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

#include <filesystem>

namespace velano::imaging {
namespace fs = std::filesystem;

namespace {

constexpr int kThumbnailDpi = 72;
constexpr int kThumbnailWidth = 300;

std::string existingFile(const std::string &relative)
{
    if (trim(relative).empty())
        return {};
    const fs::path path = resolvePath(relative);
    std::error_code ec;
    return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

} // namespace

void MakeThumbnail(int number, const std::string &thumbnail, const std::string &prefix)
{
    const PatternEntry entry = PatternEntry::load(prefix, number);
    const ComposeSettings settings = readComposeSettings();
    const int r = kThumbnailDpi;
    const int widthMm = entry.pageWidthMm(), heightMm = entry.pageHeightMm();
    const int pageWidth = mmToPixelsTrunc(widthMm, r), pageHeight = mmToPixelsTrunc(heightMm, r);
    if (pageWidth <= 0 || pageHeight <= 0)
        throw ImageError("invalid page size of " + prefix + std::to_string(number));
    Image page = Image::rgb(pageWidth, pageHeight); // black

    const std::string background = existingFile(prefix + "/" + trim(entry.backgroundName()));
    if (!background.empty())
        stretchOver(page, loadPicture(background), 0, 0, pageWidth, pageHeight);
    const bool hasBackground = !background.empty();

    // The model photo drawn into every slot; without it the slot shows the canvas colour.
    const std::string modelName = getfieldbyini("imgthumb", "zdjecie-wzorcowe.png", false, kOptions, true, kSisterProduct);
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

    const int height = static_cast<int>(truncToInt(static_cast<double>(heightMm) * kThumbnailWidth / widthMm));
    const Image small = resizeLanczos(page, kThumbnailWidth, std::max(height, 1));
    const fs::path target(thumbnail);
    ensureFolder(target.parent_path());
    writeJpeg(small, thumbnail, kJpegQuality);
}

} // namespace velano::imaging
