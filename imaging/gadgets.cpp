/*
 * Burns a list of PNG stickers into a JPEG or BMP shot. ApplyGadgets reads the whole shot once and
 * splits the list into gadgets and fields. For each gadget it checks the category index and the
 * picture name, loads the PNG, then resizes it and, if a turn is given, rotates it. Finally it
 * blends it onto the shot if it has alpha, or copies it if it does not. The shot is written only
 * after every gadget has been applied, so any throw before that point leaves the file untouched.
 * iconCategoryFolders builds the list whose positions the category field indexes.
 */
#include "gadgets.h"

#include "codecs.h"
#include "draw.h"
#include "log.h"
#include "paths.h"
#include "resample.h"
#include "rotate.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace velano::imaging {
namespace fs = std::filesystem;

namespace {

// Empty parts are kept: "a||b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Positions beyond this lie off any shot; the bound keeps later sums inside int.
constexpr long long kFarAway = 1 << 28;
// The stickers of one request; more are left out with a log line.
constexpr size_t kMaxGadgets = 100;

// Truncates the parsed decimal toward zero, then clamps it to ±kFarAway. A field that fails to
// parse falls back to 0.
int pixels(const std::string &field)
{
    return static_cast<int>(std::clamp(truncToInt(parseDecimal(field, 0.0)), -kFarAway, kFarAway));
}

// A sticker may be at most twice as long as the shot's longer side and cover at most
// the shot's area: anything bigger only shows its middle, at a cost of gigabytes.
void checkSize(int w, int h, const Image &shot)
{
    // A 1000x800 shot allows sides up to 2000 and an area up to 800000. A 1500x900 sticker passes
    // the side test but fails the area test (1350000).
    const long long side = 2LL * std::max(shot.width(), shot.height());
    if (w > side || h > side || static_cast<long long>(w) * h > static_cast<long long>(shot.width()) * shot.height())
        throw ImageError("gadget size " + std::to_string(w) + "x" + std::to_string(h) + " is too big for a " +
                         std::to_string(shot.width()) + "x" + std::to_string(shot.height()) + " shot");
}

// The booth reads the turn with its own decimal separator, the comma.
double turnDegrees(const std::string &field)
{
    // A field containing '.' is rejected even when parseDecimal would read it.
    const std::string t = trim(field);
    const double value = parseDecimal(t, std::nan(""));
    if (t.find('.') != std::string::npos || std::isnan(value))
        throw ImageError("gadget turn is not a number: " + field);
    return value;
}

std::string formatNumber(double value)
{
    return formatDecimal(value);
}

} // namespace

std::vector<std::string> iconCategoryFolders()
{
    std::vector<std::string> folders;
    const fs::path icons = resolvePath("patterns/icons");
    std::error_code ec;
    // Any error, including a missing icons folder, ends the loop with whatever was gathered so
    // far, and no exception is thrown.
    for (fs::directory_iterator it(icons, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            folders.push_back(it->path().string());
    // Byte order of the names: a directory listing's order differs between file systems.
    std::sort(folders.begin(), folders.end());
    return folders;
}

void ApplyGadgets(const std::string &shot, const std::vector<std::string> &categoryFolders, const std::string &list,
                  const std::function<void(const std::string &)> &trace)
{
    const bool bitmap = containsNoCase(shot, ".bmp");
    Image work = bitmap ? readBmp(shot) : toRgb(readJpeg(shot));
    auto note = [&](const std::string &line) {
        if (trace)
            trace(line);
    };

    // "!" becomes "-" before splitting, so "!40" is read as -40.
    std::vector<std::string> gadgets = split(replaceAll(list, "!", "-"), '|');
    if (gadgets.size() > kMaxGadgets) {
        AddLog("addgadget - " + std::to_string(gadgets.size()) + " gadgets, the first " + std::to_string(kMaxGadgets) +
                   " applied",
               true);
        gadgets.resize(kMaxGadgets);
    }
    for (const std::string &gadget : gadgets) {
        const std::vector<std::string> fields = split(gadget, '_');
        // Fewer than two fields is an error, while two to six fields only cause the gadget to be
        // skipped below. The order of these checks decides which of the two happens.
        if (fields.size() < 2)
            throw ImageError("gadget without a picture: " + gadget);
        const int category = parseInt(fields[0], -1);
        if (category < 0 || category >= static_cast<int>(categoryFolders.size()))
            throw ImageError("no icon category " + fields[0]);
        const std::string &name = fields[1];
        // A picture is only ever taken from inside its category folder.
        const bool climbsOut = name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
                               name.find("..") != std::string::npos;
        const std::string path = (fs::path(categoryFolders[category]) / name).string();
        // The ".png" test looks for the text anywhere in the path, not only at its end.
        if (fields.size() < 7 || path.find(".png") == std::string::npos || climbsOut) {
            AddLog("addgadget - param <7", true);
            continue;
        }
        const PngPicture png = readPngPicture(path);
        if (png.storedType != PngColourType::Rgb && png.storedType != PngColourType::RgbAlpha)
            throw ImageError("Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
        Image picture = png.image;
        int x = pixels(fields[2]);
        int y = pixels(fields[3]);
        const int w = pixels(fields[4]);
        const int h = pixels(fields[5]);
        const double r = turnDegrees(fields[6]);
        checkSize(w, h, work);
        if (w != picture.width() || h != picture.height())
            picture = ResizePng(picture, w, h);
        note(path);
        std::ostringstream values;
        values << "x,y,r,w,h,wr,hr = " << x << "," << y << "," << formatNumber(r) << "," << w << "," << h << ","
               << picture.width() << "," << picture.height();
        note(values.str());
        if (r != 0) {
            picture = RotatePng(picture, r);
            // The rotated picture is larger than w x h. Half of the growth is taken off x and y so
            // that the centre stays put: a turned width of 142 for w 100 gives dx 21.
            const int dx = (picture.width() - w) / 2;
            const int dy = (picture.height() - h) / 2;
            x -= dx;
            y -= dy;
            std::ostringstream turned;
            turned << "x,y,r,dx,dy,w,h,wr,hr = " << x << "," << y << "," << formatNumber(r) << "," << dx << "," << dy
                   << "," << w << "," << h << "," << picture.width() << "," << picture.height();
            note(turned.str());
        }
        if (picture.hasAlpha())
            blendOver(work, picture, x, y);
        else
            copyOnto(work, picture, x, y);
    }
    if (bitmap)
        writeBmp(work, shot);
    else
        writeJpeg(work, shot, kJpegQuality);
}

} // namespace velano::imaging
