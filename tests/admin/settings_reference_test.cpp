// The settings reference: every key a program reads is listed, and no built-in secret
// is printed.
#include "catalogue.h"
#include "program_settings.h"
#include "settings_reference.h"
#include "share_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace velano::admin {
namespace {
namespace fs = std::filesystem;

// True when the key matches, exactly and case-sensitively, the key of any catalogue entry or of
// any program setting; the catalogue is searched first.
bool listed(const std::string &key)
{
    for (const CatalogueEntry &entry : catalogue())
        if (entry.key == key)
            return true;
    for (const ProgramSetting &setting : programSettings())
        if (setting.key == key)
            return true;
    return false;
}

// The keys read with a literal name in the programs' sources: the settings store's own
// reads and the small readers the programs wrap around them.
std::set<std::string> keysReadInSources()
{
    // Group 2 captures the first argument of any listed reader call, but only when it is a string
    // literal made of identifier characters; names passed in variables are not seen. The \b keeps
    // a call such as myflag(" from counting as flag(". Static, so the pattern is compiled once.
    static const std::regex read(
        R"re(\b(getfieldbyini|getoptionbyini|getintbyini|flag|number|option|limitValue|readLimitValue|readColour|readFraction|buttonPicture)\(\s*"([A-Za-z_][A-Za-z0-9_]*)")re");
    std::set<std::string> keys;
    for (const char *folder :
         {"booth", "camera", "sharing", "imaging", "printhelper", "signpad", "common", "widgets"}) {
        // Walks every file under each folder of the source tree below VELANO_SOURCE_DIR and keeps
        // only .cpp files, so reads in headers are not collected.
        for (const auto &file : fs::recursive_directory_iterator(fs::path(VELANO_SOURCE_DIR) / folder)) {
            if (file.path().extension() != ".cpp")
                continue;
            std::ifstream in(file.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), read), end; it != end; ++it)
                keys.insert((*it)[2].str());
        }
    }
    return keys;
}

TEST(SettingsReference, EveryKeyTheProgramsReadIsListed)
{
    const std::set<std::string> keys = keysReadInSources();
    // An empty scan would pass the loop below without checking anything, so a known key must be
    // found first, for example when VELANO_SOURCE_DIR points to the wrong tree.
    ASSERT_GT(keys.count("printer_watch"), 0u) << "the scan found no reads";
    for (const std::string &key : keys)
        EXPECT_TRUE(listed(key)) << key << " is read by a program but missing from admin/program_settings.cpp";
}

TEST(SettingsReference, ListsEveryKeyOnceAndHidesBuiltInSecrets)
{
    const std::string page = settingsReference();
    for (const CatalogueEntry &entry : catalogue())
        EXPECT_NE(page.find("| `" + entry.key + "` |"), std::string::npos) << entry.key;
    for (const ProgramSetting &setting : programSettings())
        EXPECT_NE(page.find("| `" + setting.key + "` |"), std::string::npos) << setting.key;
    EXPECT_NE(page.find("## Section `Printer`"), std::string::npos);

    // None of these three built-in default values may appear anywhere in the generated page.
    EXPECT_EQ(page.find(sharing::kDefaultSmtpPassword), std::string::npos);
    EXPECT_EQ(page.find(findEntry(kOptionsSection, "pass_sms")->defaultValue), std::string::npos);
    EXPECT_EQ(page.find(findEntry(kOptionsSection, "APIKEY")->defaultValue), std::string::npos);
}

} // namespace
} // namespace velano::admin
