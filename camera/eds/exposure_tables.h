#pragma once

// The exposure name tables: ISO speed and shutter speed (Tv) codes with the names the
// camera shows, for the SDK layer's mapping and simulator and for the driver. The last
// row of each is "Unknown", the answer of a look-up by a code that is not listed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velano {

struct TPropList {
    const char *Name;
    uint32_t Code;
};

extern const std::span<const TPropList> IsoNames; // 20 rows
extern const std::span<const TPropList> TvNames;  // 75 rows

// The index of the last row with this code, else the index of the last row ("Unknown").
size_t indexByCode(std::span<const TPropList> table, uint32_t code);
// The index of the last row with this code, if any.
std::optional<size_t> findByCode(std::span<const TPropList> table, uint32_t code);
// The code of the last row whose name equals the name exactly (case-sensitive).
std::optional<uint32_t> codeByName(std::span<const TPropList> table, const std::string &name);

} // namespace velano
