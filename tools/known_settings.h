#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velano::tool {

// What a value of a setting must look like.
enum class SettingType {
    Flag,    // "0" or "1"
    Integer, // decimal digits, an optional leading minus
    Decimal, // digits with "," or "." as the separator
    Text,
};

struct KnownSetting {
    std::string key;
    SettingType type;
};

// The keys of section "options" of "config.ini": the admin program's configuration
// catalogue, and the keys the programs read that the admin does not edit. The doctor
// reports every other key as unknown (a misspelt key is read by nobody).
const std::vector<KnownSetting> &knownOptions();

// The known key that matches without regard to case.
std::optional<KnownSetting> findKnownOption(const std::string &key);

// The known key closest to a misspelt one (at most two edits apart, case ignored).
std::optional<std::string> closestKnownOption(const std::string &key);

} // namespace velano::tool
