#pragma once

#include <string>
#include <string_view>

namespace velano::imaging {

// Writes a whole picture file as writeFileAtomically does, without the flush to disk
// (FileDurability::Replaceable), so a reader (the browser showing "tmp/tmp.jpg", a share
// in progress) never sees half of it. Failures throw ImageError.
void replaceFile(const std::string &path, std::string_view bytes);

} // namespace velano::imaging
