#include "pattern_library.h"

#include <stdexcept>

namespace velano::imaging {

void MakeThumbnail(int, const std::string &, const std::string &)
{
    throw std::runtime_error("MakeThumbnail: not implemented");
}

} // namespace velano::imaging
