/*
 * Brings user-chosen pictures into the pattern library folders and returns the stored file's name.
 * Frames are kept as PNG: a BMP has its near-red pixels made transparent and a GIF is written
 * again, both through storeFramePng. PNG and JPEG pictures are decoded and written again by
 * savePicture. Frame backgrounds, identifier files and logos are copied byte for byte by copyInto.
 * Every write goes through prepareTarget or copyInto, which leave a chosen file alone when it
 * already is the target, and the stored thumbnail of that name is removed so it is made again.
 * fitBackgroundToPage later pads a stored background to the page's proportions.
 */
#include "pattern_imports.h"

#include "codecs.h"
#include "draw.h"
#include "pattern_entries.h"
#include "paths.h"
#include "settings.h"
#include "text.h"

#include <cmath>
#include <filesystem>

namespace velano::admin {
namespace fs = std::filesystem;
using imaging::Image;
using imaging::kBackgrounds;
using imaging::kFrames;
using imaging::kIdentifiers;

namespace {

constexpr int kImportJpegQuality = 85;

// True when both paths name one file. When a path does not exist, equivalent reports an error
// through ec and returns false, so the case-insensitive comparison of the normalised absolute
// paths decides; "Lib/A.JPG" and "lib/a.jpg" then count as the same file.
bool sameFile(const fs::path &a, const fs::path &b)
{
    std::error_code ec;
    if (fs::equivalent(a, b, ec))
        return true;
    return equalsNoCase(fs::absolute(a).lexically_normal().string(), fs::absolute(b).lexically_normal().string());
}

// The target in a folder under the chosen file's name; a different file of that name and
// the thumbnail of an older naming are removed first.
fs::path prepareTarget(const std::string &folder, const fs::path &chosen)
{
    ensureFolder(folder);
    const fs::path target = resolvePathUnder(folder, chosen.filename().string());
    // A chosen file that already is the target must stay, because the callers have decoded it or
    // will write over it; removing it here would lose the picture.
    if (!sameFile(target, chosen))
        removeFile(target);
    // The thumbnail is keyed by the chosen name: "frame.bmp" removes "thumb/frame.bmp", even when
    // storeFramePng then writes "frame.png".
    removeFile(resolvePathUnder(folder, "thumb/" + chosen.filename().string()));
    return target;
}

// Copies a file into a folder under its own name unless it is that file already.
std::string copyInto(const std::string &folder, const std::string &chosenFile)
{
    const fs::path chosen(chosenFile);
    ensureFolder(folder);
    const fs::path target = resolvePathUnder(folder, chosen.filename().string());
    // Copying a file onto itself is skipped; any other file of that name is overwritten.
    if (!sameFile(target, chosen))
        fs::copy_file(chosen, target, fs::copy_options::overwrite_existing);
    return target.filename().string();
}

// Loads and saves a PNG or JPEG picture into the library under its name.
std::string savePicture(const std::string &folder, const fs::path &chosen)
{
    // Decoding comes before prepareTarget, so a picture that fails to load stops the import before
    // anything in the folder is removed.
    const Image picture = imaging::loadPicture(chosen.string());
    const fs::path target = prepareTarget(folder, chosen);
    // The format follows the name, not the content: a name containing ".png" in any case is
    // written as PNG, everything else as JPEG with the alpha dropped by toRgb.
    if (containsNoCase(chosen.filename().string(), ".png"))
        imaging::writePng(picture, target.string(), 9);
    else
        imaging::writeJpeg(imaging::toRgb(picture), target.string(), kImportJpegQuality);
    return target.filename().string();
}

// Stores a frame picture as a PNG under the chosen file's name with ".png".
std::string storeFramePng(const std::string &folder, const fs::path &chosen, const Image &picture)
{
    fs::path name = chosen.filename();
    // "frame.bmp" becomes "frame.png". prepareTarget below still works on the chosen name, so it
    // removes "frame.bmp" from the folder (unless that is the chosen file) and "thumb/frame.bmp".
    name.replace_extension(".png");
    prepareTarget(folder, chosen);
    const fs::path target = resolvePathUnder(folder, name.string());
    imaging::writePng(picture, target.string(), 9);
    return target.filename().string();
}

// A frame bitmap: its red pixels (as the settings define red) become transparent.
std::string saveBitmapFrame(const std::string &folder, const fs::path &chosen)
{
    const Image bitmap = imaging::readBmp(chosen.string());
    // The thresholds are read on each import, with defaults matching the PIXR, PIXG and PIXB rows
    // of the settings table.
    const int pixr = getintbyini("PIXR", "250");
    const int pixg = getintbyini("PIXG", "5");
    const int pixb = getintbyini("PIXB", "5");
    Image keyed = imaging::toRgba(bitmap);
    for (int y = 0; y < keyed.height(); ++y)
        for (int x = 0; x < keyed.width(); ++x) {
            uint8_t *p = keyed.pixel(x, y);
            // All three tests are strict. With the defaults 250, 5, 5 the pixel (255, 0, 0)
            // becomes transparent, while (250, 0, 0) and (255, 5, 0) stay opaque. Bytes 0, 1 and 2
            // of the RGBA copy are taken as red, green and blue, and byte 3 as alpha.
            if (p[2] < pixb && p[1] < pixg && p[0] > pixr)
                p[3] = 0;
        }
    return storeFramePng(folder, chosen, keyed);
}

// A GIF frame is stored as a PNG (frames are PNG), its transparency kept.
std::string saveGifFrame(const std::string &folder, const fs::path &chosen)
{
    return storeFramePng(folder, chosen, imaging::loadPicture(chosen.string()));
}

bool isJpegName(const std::string &file)
{
    return containsNoCase(fs::path(file).filename().string(), ".jpg");
}

} // namespace

std::optional<std::string> importNewEntryPicture(const std::string &prefix, const std::string &chosenFile)
{
    const fs::path chosen(chosenFile);
    // Lower-casing once lets the tests below match ".BMP", ".Gif" and the like.
    const std::string name = toLowerAscii(chosen.filename().string());
    const std::string folder = libraryFolder(prefix);
    if (prefix == kFrames) {
        // The order matters: a name holding both ".bmp" and ".png", such as "a.bmp.png", skips the
        // colour keying and is saved as a PNG. Only a name ending in ".gif" counts as a GIF. Any
        // other frame file yields nullopt with nothing written.
        if (name.find(".bmp") != std::string::npos && name.find(".png") == std::string::npos)
            return saveBitmapFrame(folder, chosen);
        if (name.ends_with(".gif"))
            return saveGifFrame(folder, chosen);
        if (name.find(".png") != std::string::npos)
            return savePicture(folder, chosen);
        return std::nullopt;
    }
    // Every other library takes only names containing ".jpg", so "photo.jpeg" is refused.
    if (name.find(".jpg") == std::string::npos)
        return std::nullopt;
    return savePicture(folder, chosen);
}

void fitBackgroundToPage(const std::string &prefix, const std::string &fileName, int pageWidthMm, int pageHeightMm)
{
    const fs::path target = resolvePathUnder(libraryFolder(prefix), fileName);
    const Image picture = imaging::toRgb(imaging::loadPicture(target.string()));
    // Worked example: a 100 × 150 mm page (ratio 0.667) and a 1000 × 1000 picture (ratio 1) take
    // the else branch. The height becomes 1500, and the picture is drawn at (0, 250) on a 1000 ×
    // 1500 white canvas.
    const double pageRatio = static_cast<double>(pageWidthMm) / pageHeightMm;
    const double pictureRatio = static_cast<double>(picture.width()) / picture.height();
    // Rounding to one decimal before truncating keeps a product such as 1499.9999 from dropping to
    // 1499. The std::max calls keep the canvas at least as large as the picture on both sides.
    const auto side = [](double value) { return static_cast<int>(std::trunc(std::round(value * 10) / 10)); };
    int width = picture.width(), height = picture.height();
    if (pageRatio > pictureRatio)
        width = std::max(side(picture.height() * pageRatio), picture.width());
    else
        height = std::max(side(picture.width() / pageRatio), picture.height());
    Image canvas = Image::rgb(width, height);
    canvas.fill(255, 255, 255);
    imaging::copyOnto(canvas, picture, (width - picture.width()) / 2, (height - picture.height()) / 2);
    // The padded result replaces the stored file as a JPEG, whatever format it had.
    imaging::writeJpeg(canvas, target.string(), kImportJpegQuality);
}

ImportResult ChoosePicture(const std::string &prefix, const std::string &chosenFile)
{
    // Identifiers are refused before any name is tested.
    if (prefix == kIdentifiers)
        return {"", "message22"};
    const std::string name = fs::path(chosenFile).filename().string();
    // Only frames accept a GIF, converted to PNG as in importNewEntryPicture. A frame BMP is
    // refused here because it fails the ".png" test below.
    if (prefix == kFrames && toLowerAscii(name).ends_with(".gif"))
        return {saveGifFrame(libraryFolder(prefix), fs::path(chosenFile)), ""};
    // Backgrounds need ".jpg" in the name; frames and every other library need ".png".
    const bool fits = prefix == kBackgrounds ? containsNoCase(name, ".jpg") : containsNoCase(name, ".png");
    if (!fits)
        return {"", "message2"};
    return {savePicture(libraryFolder(prefix), fs::path(chosenFile)), ""};
}

ImportResult ChooseFrameBackground(const std::string &prefix, const std::string &chosenFile)
{
    if (prefix == kBackgrounds)
        return {"", "message1"};
    if (!isJpegName(chosenFile))
        return {"", "message2"};
    const std::string folder = libraryFolder(prefix);
    // The JPEG is copied unchanged, not encoded again, and its old thumbnail is removed so that a
    // new one is made.
    const std::string name = copyInto(folder, chosenFile);
    removeFile(resolvePathUnder(folder, "thumb/" + name));
    return {name, ""};
}

ImportResult ChooseIdentifierFile(const std::string &chosenFile)
{
    // Any file type is accepted and copied as it is.
    return {copyInto(resolvePath("lang_pol/patterns").string(), chosenFile), ""};
}

ChosenLogo ChooseLogo(const std::string &chosenFile)
{
    // Read first: a file that is no picture is refused before it is copied.
    const Image picture = imaging::loadPicture(chosenFile);
    ChosenLogo logo;
    logo.fileName = copyInto(resolvePath("PATTERNS").string(), chosenFile);
    logo.pictureWidth = picture.width();
    logo.pictureHeight = picture.height();
    logo.width = 100;
    // 100LL keeps the product in 64 bits, and max guards against a zero width. For example, a 400
    // × 200 logo gives a height of 50.
    logo.height = static_cast<int>(100LL * picture.height() / std::max(picture.width(), 1));
    return logo;
}

} // namespace velano::admin
