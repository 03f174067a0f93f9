#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velano::imaging {

// The icon category folders: every folder (not a link) directly inside "patterns/icons",
// in byte order of their names. The drawing page gets this list and names a gadget's
// category by its position in it.
std::vector<std::string> iconCategoryFolders();

// Burns the guest's gadgets into a shot. The list holds gadgets separated by "|", each
// seven fields separated by "_" (category, picture, x, y, w, h, turn; "!" for minus).
// A gadget whose picture is not a PNG, climbs out of its category folder, or has fewer
// than seven fields is skipped with a log line, as are gadgets past the hundredth. A
// gadget longer than twice the shot's longer side or larger than the shot is an error.
// Any error leaves the shot file as
// it was. The shot is rewritten as JPEG (quality 95), or as a bitmap for ".bmp" paths.
// trace receives the booth's trace lines.
void ApplyGadgets(const std::string &shot, const std::vector<std::string> &categoryFolders, const std::string &list,
                  const std::function<void(const std::string &)> &trace = {});

} // namespace velano::imaging
