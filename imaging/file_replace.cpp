/*
 * Writes bytes to path through writeFileAtomically with Replaceable durability, and throws any
 * std::runtime_error again as an ImageError.
 */
#include "file_replace.h"

#include "atomic_file.h"
#include "image.h"

namespace velano::imaging {

void replaceFile(const std::string &path, std::string_view bytes)
{
    try {
        writeFileAtomically(path, bytes, FileDurability::Replaceable);
    } catch (const std::runtime_error &e) {
        throw ImageError(e.what());
    }
}

} // namespace velano::imaging
