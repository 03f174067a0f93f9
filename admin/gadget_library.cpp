/*
 * Maps sticker categories and pictures onto the folders under patterns/icons: each category is a
 * subfolder and each picture is a PNG file in it. Every category name passes usableName before a
 * path is built, so paths stay one level below the icons folder. Listings stop quietly on
 * filesystem errors and sort by byte order.
 */
#include "gadget_library.h"

#include "codecs.h"
#include "paths.h"
#include "text.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace velano::admin {
namespace fs = std::filesystem;
namespace {

fs::path iconsFolder()
{
    return resolvePath("patterns/icons");
}

// A name the page can carry: not empty, one folder level, no quote or separator of the
// gadget list.
bool usableName(const std::string &name)
{
    if (trim(name).empty() || name == "." || name == "..")
        return false;
    // Rejects path separators and the quote and separator characters of the gadget list, so "a/b"
    // and "x_y" both fail.
    return name.find_first_of("/\\\"'_|!-<>&") == std::string::npos;
}

fs::path categoryFolder(const std::string &category)
{
    if (!usableName(category))
        throw std::invalid_argument("not a usable category name: \"" + category + "\"");
    return iconsFolder() / category;
}

} // namespace

std::vector<std::string> gadgetCategories()
{
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder sets ec and yields an empty or partial list instead of
    // throwing; links to folders are left out.
    for (fs::directory_iterator it(iconsFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> gadgetPictures(const std::string &category)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(categoryFolder(category), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The extension test ignores case, so "Star.PNG" is listed.
        if (it->is_regular_file(ec) && endsWith(toLowerAscii(name), ".png"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string gadgetPicturePath(const std::string &category, const std::string &picture)
{
    // Any picture already there may be named (to remove one the page cannot show), but
    // never one outside the category's folder.
    if (trim(picture).empty() || picture == "." || picture == ".." || picture.find_first_of("/\\") != std::string::npos)
        throw std::invalid_argument("not a picture name: \"" + picture + "\"");
    return (categoryFolder(category) / picture).string();
}

void addGadgetCategory(const std::string &category)
{
    ensureFolder(categoryFolder(category));
}

std::string addGadgetPicture(const std::string &category, const std::string &chosenFile)
{
    // Loading comes first, so a file that is not a picture throws before any folder is created.
    const imaging::Image picture = imaging::loadPicture(chosenFile);
    std::string name;
    // Drops separator and quote characters from the chosen file's stem, so "my_star-1.jpg" is
    // stored as "mystar1.png"; a stem left empty or blank falls back to "naklejka".
    for (const char c : fs::path(chosenFile).stem().string())
        if (std::string("_|!-\"'/\\<>&").find(c) == std::string::npos)
            name += c;
    if (trim(name).empty())
        name = "naklejka";
    name += ".png";
    const fs::path folder = categoryFolder(category);
    ensureFolder(folder);
    imaging::writePng(picture, (folder / name).string(), 9);
    return name;
}

void removeGadgetPicture(const std::string &category, const std::string &picture)
{
    removeFile(gadgetPicturePath(category, picture));
}

} // namespace velano::admin
