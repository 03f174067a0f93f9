#pragma once

#include <string>
#include <vector>

namespace velano::admin {

// The sticker pictures ("gadżety") the guest puts on a photo, as the booth's drawing page
// reads them: one folder per category inside "patterns/icons", each with its PNG
// pictures (the booth lists them for the page).

// The category names, in the booth's order (the byte order of the folder names).
std::vector<std::string> gadgetCategories();
// The PNG pictures of a category, by name.
std::vector<std::string> gadgetPictures(const std::string &category);
// The full path of a category's picture.
std::string gadgetPicturePath(const std::string &category, const std::string &picture);

// A new, empty category. std::invalid_argument for a name that is empty, climbs out of
// the icons folder or that the page cannot carry; an existing category is left alone.
void addGadgetCategory(const std::string &category);
// Reads any picture the programs read (PNG, GIF, JPEG, bitmap; transparency kept) and
// stores it in the category as a PNG under the chosen file's name, without the characters
// the gadget list uses as separators ("_", "|", "-", "!"). Returns the stored name; an
// ImageError for a file that is not a picture, nothing stored then.
std::string addGadgetPicture(const std::string &category, const std::string &chosenFile);
// Removes a picture of the category (a missing one is not an error).
void removeGadgetPicture(const std::string &category, const std::string &picture);

} // namespace velano::admin
