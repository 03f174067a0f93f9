#include "known_settings.h"

#include "catalogue.h"
#include "text.h"

#include <algorithm>

namespace velano::tool {
namespace {

using enum SettingType;

// Keys of "options" that the programs read but the admin program's catalogue does not
// edit: the booth's, print helper's and pad's own settings and the operations features.
struct ProgramKey {
    const char *key;
    SettingType type;
};
constexpr ProgramKey kProgramKeys[] = {
    // booth
    {"reboot", Flag}, {"showmemotrace", Flag}, {"delay_email", Integer}, {"TimePrepare", Integer},
    {"PortComDevice", Text}, {"write_fotoo", Flag}, {"showpodg", Flag}, {"kvmessageFontSize", Integer},
    {"kvmessageFontColor", Integer}, {"kvmessageFontNamee", Text}, {"TimeOutPass", Integer},
    {"servicecode", Text},
    // camera
    {"czas_picture", Integer}, {"Rotate_SHOW", Flag}, {"offshow_m", Integer}, {"offshow_x", Integer},
    {"offshow_y", Integer}, {"imgthumb", Text},
    // printing
    {"print_exe", Flag}, {"dpiprinter", Integer}, {"dpi_show", Integer}, {"PaperName", Text}, {"check_job", Flag},
    {"printer_watch", Flag}, {"printer_resume", Flag}, {"printer_watch_seconds", Integer},
    // signature pad
    {"SignLiniaWidth", Integer}, {"SignLiniaColor", Text}, {"SignBacgroundColor", Text}, {"sizepen", Integer},
    {"Charsettxt", Integer}, {"ExitCode", Integer},
    // sharing
    {"email_from", Text}, {"email_cafile", Text}, {"email_tlsverify", Flag}, {"securei", Text},
    {"user_from", Text}, {"gallery_server", Text}, {"http_timeout_ms", Integer}, {"upload_key", Text},
    {"upload_fbword", Text}, {"upload_fbletter", Text}, {"faceopis", Text},
    // fleet status
    {"mqtt_broker", Text}, {"mqtt_booth", Text}, {"mqtt_user", Text}, {"mqtt_password", Text},
    {"mqtt_cafile", Text},
};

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
    if (std::abs(static_cast<int>(a.size()) - static_cast<int>(b.size())) > cap)
        return cap + 1;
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
    static const std::vector<KnownSetting> kKeys = [] {
        std::vector<KnownSetting> keys;
        for (const admin::CatalogueEntry &entry : admin::catalogue())
            if (equalsNoCase(entry.section, admin::kOptionsSection))
                keys.push_back({entry.key, typeOf(entry.stored)});
        for (const ProgramKey &key : kProgramKeys)
            keys.push_back({key.key, key.type});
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
