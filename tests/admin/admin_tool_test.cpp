// velano-tool admin load/save through the program itself.
#include "catalogue.h"
#include "inifile.h"
#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velano::admin {
namespace {

class AdminTool : public ::testing::Test {
protected:
    // Prepends the installation's home and the admin subcommand, so every call runs against this
    // test's folder.
    testing::RunResult tool(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--home", home.home().string(), "admin"});
        return testing::runTool(args);
    }
    // Reads through IniFile::read and returns text, unlike the fixture's helper, which returns an
    // optional.
    std::string ini(const std::string &key) { return IniFile(home.file("config.ini")).read("options", key); }

    testing::TempHome home;
};

TEST_F(AdminTool, LoadPrintsEveryCatalogueControlInOrder)
{
    const auto result = tool({"load"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> names;
    std::string line;
    // Keeps the name before = on each output line; the resulting order must match
    // catalogueControls.
    while (std::getline(lines, line))
        names.push_back(line.substr(0, line.find('=')));
    EXPECT_EQ(names, catalogueControls());
    // Most expected lines are wrapped in newlines so a name cannot match as the tail of another.
    // Edit2_ prints a four-star mask.
    for (const char *expected : {"\nrsSuperEdit2_=9,00\n", "\nCheckBox1_=1\n", "\nComboBox13_=0\n",
                                 "\nrsSuperEdit8_=00:00\n", "\nEdit18i=XXXXXXX\n", "Edit2_=****\n"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected;
    // The default passd value must not be printed.
    EXPECT_EQ(result.out.find("7259"), std::string::npos);
}

TEST_F(AdminTool, SaveSetsControlsAsAnOperatorWould)
{
    // Values go in as operator text: index 2 sets ButComON 1, 22:15 becomes 22×60+15 = 1335
    // minutes, and 0.8 is stored as 0,8.
    auto result = tool({"save", "rsSuperEdit6_=90", "ComboBox13_=2", "rsSuperEdit8_=22:15", "start_multi=0.8"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "saved\n");
    EXPECT_EQ(ini("TimeOut"), "90");
    EXPECT_EQ(ini("ButComON"), "1");
    EXPECT_EQ(ini("offtime"), "1335");
    EXPECT_EQ(ini("multig"), "0,8");
    EXPECT_NE(tool({"load"}).out.find("\nrsSuperEdit6_=90\n"), std::string::npos);

    // --mode booth reaches the booth's price fields; 3,50 is stored as 350 hundredths.
    result = tool({"save", "--mode", "booth", "cena5=3,50"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ini("Cena5"), "350");
}

// The booth copy's save from the command line does what the window's "Zapisz" does
// beside the settings: the autostart entry (in a private XDG folder) and the text styles.
TEST_F(AdminTool, BoothSaveWritesTheAutostartEntryAndTheTextStyles)
{
    // Points both XDG variables into the temporary root, so the entry is written under
    // xdg/autostart there.
    const std::filesystem::path xdg = home.root() / "xdg";
    setenv("XDG_CONFIG_DIRS", xdg.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.root() / "user").c_str(), 1);
    auto result = tool({"save", "--mode", "booth", "ALCheckAutorun=1"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::ifstream entry(xdg / "autostart/Tomsel.desktop");
    const std::string text((std::istreambuf_iterator<char>(entry)), {});
    EXPECT_NE(text.find("-delay"), std::string::npos) << text;
    // The booth save also writes text styles into the Polish folder's defaults.txt.
    EXPECT_EQ(IniFile(home.file("lang_pol/defaults.txt")).find("options", "FontName1"), "Nightclub BTN PL");

    // Turning autostart off removes the entry file.
    result = tool({"save", "--mode", "booth", "ALCheckAutorun=0"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(std::filesystem::exists(xdg / "autostart/Tomsel.desktop"));
    unsetenv("XDG_CONFIG_DIRS");
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(AdminTool, RefusedSavePrintsTheMessageKeyAndWritesNothing)
{
    // A default save first, so the comparison starts from a complete file.
    ASSERT_EQ(tool({"save"}).status, 0);
    const std::string before = home.read("config.ini");
    // A free base price with a paid extra is refused with message11 and status 1, and the valid
    // timeout is dropped too. Four shots per identifier is refused with message14.
    auto result = tool({"save", "--mode", "booth", "rsSuperEdit6_=5", "rsSuperEdit2_=0", "cena4=0,01"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "message11\n");
    result = tool({"save", "--mode", "booth", "rsSuperEdit26=4"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "message14\n");
    EXPECT_EQ(home.read("config.ini"), before);
}

TEST_F(AdminTool, UsageErrorsExitWithTwoAndOneLine)
{
    // Each case is a usage error: an unknown control, a button, a missing =, an unknown mode, a
    // checkbox value other than 0 or 1, and an extra argument. Each must exit with 2 and exactly
    // one stderr line.
    for (const auto &args : std::vector<std::vector<std::string>>{{"save", "NoSuchControl=1"},
                                                                  {"save", "Button6=1"},
                                                                  {"save", "rsSuperEdit6_"},
                                                                  {"load", "--mode", "kiosk"},
                                                                  {"save", "CheckBox1_=2"},
                                                                  {"load", "extra"}}) {
        const auto result = tool(args);
        EXPECT_EQ(result.status, 2) << args.at(1);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

TEST(AdminReference, CommittedPageIsWhatTheToolWritesNow)
{
    // The reference page comes from the tool. The file is read in binary and compared byte for
    // byte, so line endings count.
    const auto result = testing::runTool({"admin", "reference"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::ifstream file(std::string(VELANO_SOURCE_DIR) + "/docs/settings.md", std::ios::binary);
    ASSERT_TRUE(file) << "docs/settings.md is missing";
    std::ostringstream committed;
    committed << file.rdbuf();
    EXPECT_TRUE(committed.str() == result.out)
        << "docs/settings.md is out of date; regenerate it with: velano-tool admin reference > docs/settings.md";
}

} // namespace
} // namespace velano::admin
