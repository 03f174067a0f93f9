#pragma once

#include <string>
#include <string_view>

namespace velano::imaging {

// Writes a whole file through a temporary file in the same folder and a rename, so a
// reader (the browser showing "tmp/tmp.jpg", a share in progress) never sees half of it.
// Pictures are not flushed to disk first: they are remade on the next visit, and a flush
// per page would cost more than composing it.
void replaceFile(const std::string &path, std::string_view bytes);

} // namespace velano::imaging
