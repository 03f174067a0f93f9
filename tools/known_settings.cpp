/*
 * Lists the keys of the options section that the programs read, with the kind of value each must
 * have, and looks keys up in that list. The list is built once from the admin catalogue and then
 * the program settings; findKnownOption matches a key regardless of case, and closestKnownOption
 * suggests a known key for a misspelt one by a capped edit distance.
 */
#include "known_settings.h"

#include "catalogue.h"
#include "program_settings.h"
#include "text.h"

#include <algorithm>

namespace velano::tool {
namespace {

using enum SettingType;

// Hundredths and Index values are written as whole numbers, so they check as Integer.
SettingType typeOf(admin::Stored stored)
{
    switch (stored) {
    case admin::Stored::Flag:
        return Flag;
    case admin::Stored::Integer:
    case admin::Stored::Hundredths:
    case admin::Stored::Index:
        return Integer;
    case admin::Stored::Decimal:
        return Decimal;
    default:
        return Text; // text, scrambled values and the keys of a form of their own
    }
}

// Edit distance between two texts, capped: larger distances come back as cap + 1.
int editDistance(const std::string &a, const std::string &b, int cap)
{
    // The distance is at least the length difference, so "ab" against "abcde" with cap 2 returns 3
    // without building the table.
    if (std::abs(static_cast<int>(a.size()) - static_cast<int>(b.size())) > cap)
        return cap + 1;
    // Two rows suffice; after each swap previous holds the row just finished, so the result is
    // read from previous.
    std::vector<int> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
        previous.swap(current);
    }
    return std::min(previous[b.size()], cap + 1);
}

} // namespace

const std::vector<KnownSetting> &knownOptions()
{
    // Filled on the first call only; a key present in both sources appears twice, and
    // findKnownOption returns the first.
    static const std::vector<KnownSetting> kKeys = [] {
        std::vector<KnownSetting> keys;
        for (const admin::CatalogueEntry &entry : admin::catalogue())
            if (equalsNoCase(entry.section, admin::kOptionsSection))
                keys.push_back({entry.key, typeOf(entry.stored)});
        for (const admin::ProgramSetting &setting : admin::programSettings())
            if (equalsNoCase(setting.section, admin::kOptionsSection))
                keys.push_back({setting.key, typeOf(setting.stored)});
        return keys;
    }();
    return kKeys;
}

std::optional<KnownSetting> findKnownOption(const std::string &key)
{
    for (const KnownSetting &known : knownOptions())
        if (equalsNoCase(key, known.key))
            return known;
    return std::nullopt;
}

std::optional<std::string> closestKnownOption(const std::string &key)
{
    const std::string lower = toLowerAscii(key);
    std::optional<std::string> best;
    // Starting at 3 with a cap of 2 keeps only keys one or two edits away; on a tie the key listed
    // first stays.
    int bestDistance = 3;
    for (const KnownSetting &known : knownOptions()) {
        const int distance = editDistance(lower, toLowerAscii(known.key), 2);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = known.key;
        }
    }
    return best;
}

} // namespace velano::tool
