/*
 * Draws a pattern entry's preview page at thumbnail size and saves it as a JPEG. drawThumbnail
 * picks a dpi high enough for the requested size and fills the page colour. It lays the picture
 * that belongs under the slots, then fills every slot with the model photo through the same
 * placement guest photos use. A frame's overlay, the logo and the caption follow, and the page is
 * scaled down. MakeThumbnail loads the entry, fits its page into a box with thumbnailSize, and
 * writes the result.
 */
#include "thumbnail.h"

#include "codecs.h"
#include "compose.h"
#include "draw.h"
#include "log.h"
#include "paths.h"
#include "resample.h"
#include "settings.h"
#include "slot_layer.h"
#include "text.h"
#include "text_draw.h"

#include <algorithm>
#include <cmath>

namespace velano::imaging {
namespace fs = std::filesystem;

namespace {

// The lowest dpi a thumbnail page is drawn at; larger thumbnails raise it.
constexpr int kThumbnailDpi = 72;
constexpr int kMaxCaptionLines = 50;

std::string existingFile(const fs::path &path)
{
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path give an empty string instead of
    // throwing.
    return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

std::string fileIn(const fs::path &folder, const std::string &name)
{
    // A blank name means no file; otherwise the name is resolved under the folder and must exist
    // as a regular file.
    if (trim(name).empty())
        return {};
    return existingFile(resolvePathUnder(folder, trim(name)));
}

void drawLogo(Image &page, const PatternEntry &entry, int dpi)
{
    const std::string logoName = trim(entry.logoName());
    const std::string logo = fileIn(resolvePath("patterns"), logoName);
    // Only names containing ".png" or ".gif" are tried; a missing file or any other extension
    // draws nothing.
    if (logo.empty() || !(containsNoCase(logoName, ".png") || containsNoCase(logoName, ".gif")))
        return;
    try {
        stretchOver(page, loadPicture(logo), mmToPixelsTrunc(entry.logoLeftMm(), dpi),
                    mmToPixelsTrunc(entry.logoTopMm(), dpi), mmToPixelsTrunc(entry.logoWidthMm(), dpi),
                    mmToPixelsTrunc(entry.logoHeightMm(), dpi));
    } catch (const ImageError &error) {
        // A logo the picture library cannot read (GIF) is left out.
        addtolog(std::string("logo:") + error.what());
    }
}

void drawCaption(Image &page, const PatternEntry &entry, int dpi)
{
    const std::string text = entry.captionText();
    if (text.empty())
        return;
    const int pixels = pointsToPixels(mmToPixelsTrunc(entry.captionSizeMm(), dpi));
    drawCaptionLines(page, mmToPixelsTrunc(entry.captionLeftMm(), dpi), mmToPixelsTrunc(entry.captionTopMm(), dpi),
                     text, entry.captionFont(), pixels, colourToRgb(entry.captionColour()), kMaxCaptionLines);
}

} // namespace

fs::path modelPhotoPath()
{
    const std::string name = getfieldbyini("imgthumb", "zdjecie-wzorcowe.png", false, kOptions, true, kSisterProduct);
    return resolvePath("lang_pol/patterns/" + name);
}

Image drawThumbnail(const PatternEntry &entry, const Image &modelPhoto, Size size)
{
    const std::string name = entry.prefix() + std::to_string(entry.number());
    const int widthMm = entry.pageWidthMm(), heightMm = entry.pageHeightMm();
    if (widthMm <= 0 || heightMm <= 0 || size.width <= 0 || size.height <= 0)
        throw ImageError("invalid page size of " + name);
    // The dpi is at least 72 and high enough for the page to reach the target size both ways. A
    // 100 x 150 mm page for 300 x 450 gives ceil(76.2) = 77 dpi, so a 303-pixel-wide page is then
    // scaled down.
    const int dpi = std::max({kThumbnailDpi, static_cast<int>(std::ceil(size.width * 25.4 / widthMm)),
                              static_cast<int>(std::ceil(size.height * 25.4 / heightMm))});
    const int pageWidth = mmToPixelsTrunc(widthMm, dpi), pageHeight = mmToPixelsTrunc(heightMm, dpi);
    if (pageWidth <= 0 || pageHeight <= 0)
        throw ImageError("invalid page size of " + name);

    const ComposeSettings settings = readComposeSettings();
    Image page = Image::rgb(pageWidth, pageHeight);
    const Rgb fill = colourToRgb(settings.pageColour);
    page.fill(fill.r, fill.g, fill.b);

    const bool frame = equalsNoCase(entry.prefix(), kFrames);
    const fs::path folder = resolvePath(entry.prefix());
    // Under the photos: a frame's background, a background's or an identifier's own picture.
    const std::string under = fileIn(
        folder, frame || equalsNoCase(entry.prefix(), kIdentifiers) ? entry.backgroundName() : entry.overlayName());
    if (!under.empty())
        stretchOver(page, loadPicture(under), 0, 0, pageWidth, pageHeight);

    // Frames are keyed only when the booth keys its photos; backgrounds and identifiers
    // always lay a keyed photo centred on the area.
    const bool keyed = !frame || settings.chngetowhite;
    ComposeSettings slotSettings = settings;
    slotSettings.chngetowhite = keyed;
    // Keyed slots sit on a green canvas so the green is keyed away; unkeyed ones sit on the page
    // colour. The true flag means keyed slots are blended.
    drawModelSlots(page, entry, modelPhoto, keyed ? Rgb{0, 255, 0} : fill, dpi, slotSettings, true);

    if (frame) {
        // Only a frame's overlay is laid over the slots, stretched to the whole page.
        const std::string overlay = fileIn(folder, entry.overlayName());
        if (!overlay.empty())
            stretchOver(page, readPng(overlay), 0, 0, pageWidth, pageHeight);
    }
    drawLogo(page, entry, dpi);
    drawCaption(page, entry, dpi);
    // Scales to exactly the requested size, which can differ slightly in aspect from the truncated
    // page.
    return resizeLanczos(page, size.width, size.height);
}

void saveThumbnail(const Image &thumbnail, const std::string &path)
{
    // The parent folder is created before the JPEG is written.
    ensureFolder(fs::path(path).parent_path());
    writeJpeg(thumbnail, path, kJpegQuality);
}

Size thumbnailSize(int pageWidthMm, int pageHeightMm, Size box)
{
    // A box height of 0 or less means there is no height limit.
    if (pageWidthMm <= 0 || pageHeightMm <= 0 || box.width <= 0)
        return {};
    int width = box.width;
    // A 100 x 150 mm page in a 200 x 200 box gives height 300, which is over the limit, so the
    // size becomes 133 x 200.
    int height = static_cast<int>(truncToInt(static_cast<double>(pageHeightMm) * width / pageWidthMm));
    if (box.height > 0 && height > box.height) {
        height = box.height;
        width = static_cast<int>(truncToInt(static_cast<double>(pageWidthMm) * height / pageHeightMm));
    }
    // Each side is kept at 1 pixel or more.
    return {std::max(width, 1), std::max(height, 1)};
}

// The booth's thumbnail: the same drawing at the size of the box it is shown in. The
// booth carries no model photo of its own: without the installation's file the areas
// show the canvas colour.
void MakeThumbnail(int number, const std::string &thumbnail, const std::string &prefix, Size box)
{
    const PatternEntry entry = PatternEntry::load(prefix, number);
    const Size size = thumbnailSize(entry.pageWidthMm(), entry.pageHeightMm(), box);
    if (size.width <= 0)
        throw ImageError("invalid page size of " + prefix + std::to_string(number));
    // existingFile gives an empty string when the model file is missing, and an empty Image is
    // then drawn.
    const std::string model = existingFile(modelPhotoPath());
    saveThumbnail(drawThumbnail(entry, model.empty() ? Image() : loadPicture(model), size), thumbnail);
}

} // namespace velano::imaging
