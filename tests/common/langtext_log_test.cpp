/*
 * Covers language texts looked up by key in a language folder's defaults.txt, the daily log, clock
 * formatting, and case-insensitive path resolution. getlangtext returns the stored text with its
 * markers replaced; when the key is absent, it stores the given default, creating the folder if
 * needed. Admin texts take their folder from config.ini's language_admin and fall back to the
 * English admin folder. getwindowslang picks a folder from the locale environment. Log lines go to
 * logs/DDMMYY.txt by the manual clock, and a failed write is counted in logFailures instead of
 * thrown.
 */
#include "clock.h"
#include "inifile.h"
#include "langtext.h"
#include "log.h"
#include "paths.h"
#include "support/temp_home.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace velano {
namespace {

using std::chrono::hours;

TEST(LangText, MissingTextIsAddedToANewFileAndFolder)
{
    testing::TempHome home;
    // The key is absent, so the default is returned and written into a newly created lang_pol
    // folder.
    EXPECT_EQ(getlangtext("lang_pol", "kvmessage001", "Awaria - Aparatu"), "Awaria - Aparatu");
    EXPECT_EQ(home.read("lang_pol/defaults.txt"), "[options]\r\nkvmessage001=Awaria - Aparatu\r\n");
    // The blank-folder constant stores into defaults.txt directly in the program folder.
    EXPECT_EQ(getlangtext(kBlankLanguageFolder, "FONT", "Arial"), "Arial");
    EXPECT_EQ(IniFile(home.file("defaults.txt")).read("options", "FONT"), "Arial");
}

struct MarkerCase {
    const char *stored;
    const char *substitution;
    const char *expected;
    friend std::ostream &operator<<(std::ostream &os, const MarkerCase &c)
    {
        return os << '"' << c.stored << "\" with \"" << c.substitution << '"';
    }
};
class LangMarkers : public ::testing::TestWithParam<MarkerCase> {};
TEST_P(LangMarkers, AreReplaced)
{
    testing::TempHome home;
    // The stored text is converted to Windows-1250, the encoding the file is read in.
    home.write("lang_pol/defaults.txt", utf8ToCp1250(std::string("[options]\r\nk=") + GetParam().stored + "\r\n"));
    EXPECT_EQ(getlangtext("lang_pol", "k", "unused", GetParam().substitution), GetParam().expected);
}
// @var takes the substitution, and an empty one leaves two spaces. @sp becomes a space, and #13#10
// becomes CR LF.
INSTANTIATE_TEST_SUITE_P(Cases, LangMarkers,
                         ::testing::Values(MarkerCase{"Zostało @var zdjęć", "", "Zostało  zdjęć"},
                                           MarkerCase{"Zostało @var zdjęć", "3", "Zostało 3 zdjęć"},
                                           MarkerCase{"Proszę@spczekać", "", "Proszę czekać"},
                                           MarkerCase{"@sp", "", ""}, MarkerCase{"a#13#10b", "", "a\r\nb"}));

TEST(LangText, AdminTextsComeFromTheAdminLanguageWithEnglishFallback)
{
    testing::TempHome home;
    home.write("config.ini", "[options]\r\nlanguage_admin=lang_ger_admin\r\n");
    home.write("lang_eng_admin/defaults.txt", "[options]\r\nmessage1=English text\r\n");
    // lang_ger_admin has no defaults.txt yet, so the text comes from the English admin folder; the
    // first argument is not used for admin texts.
    EXPECT_EQ(getlangtext("ignored", "message1", "Polski", "", true), "English text");
    setlangtext("ignored", "message2", "Deutsch", true);
    EXPECT_EQ(IniFile(home.file("lang_ger_admin/defaults.txt")).read("options", "message2"), "Deutsch");
    // A non-admin text with an empty folder is stored in config.ini under options.
    setlangtext("", "kv", "into config", false);
    EXPECT_EQ(IniFile(home.file("config.ini")).read("options", "kv"), "into config");
}

struct LanguageCase {
    const char *lang;
    const char *expected;
    friend std::ostream &operator<<(std::ostream &os, const LanguageCase &c) { return os << c.lang; }
};
class WindowsLang : public ::testing::TestWithParam<LanguageCase> {};
TEST_P(WindowsLang, MapsTheUserLanguage)
{
    testing::TempHome home;
    for (const char *folder : {"lang_pol_admin", "lang_ger_admin", "lang_eng_admin"})
        home.write(std::string(folder) + "/defaults.txt", "[options]\r\n");
    // LC_ALL and LC_MESSAGES take precedence over LANG in POSIX locale lookup, so they are cleared
    // to let LANG decide.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", GetParam().lang, 1);
    EXPECT_EQ(getwindowslang("_admin"), GetParam().expected);
    unsetenv("LANG");
}
INSTANTIATE_TEST_SUITE_P(Cases, WindowsLang,
                         ::testing::Values(LanguageCase{"pl_PL.UTF-8", "lang_pol_admin"},
                                           LanguageCase{"de_DE.UTF-8", "lang_ger_admin"},
                                           LanguageCase{"ru_RU.UTF-8", "lang_eng_admin"}, // no Russian folder
                                           LanguageCase{"fr_FR.UTF-8", "lang_eng_admin"},
                                           LanguageCase{"C", "lang_eng_admin"}));

TEST(DailyLog, LinesGoToTheDayFileAndANewDayStartsANewFile)
{
    testing::TempHome home;
    // Two seconds before midnight, so the last line of the test falls on the next day.
    auto clock = std::make_shared<ManualClock>(fromLocal({2024, 1, 1, 23, 59, 58}));
    setClock(clock);
    addtolog("pierwszy");
    // The false flag drops the line entirely.
    AddLog("pominięty", false);
    // The true flag writes the detailed form: date, time, program path and text separated by "; ".
    AddLog("Wydruk uruchom : 1", true);
    // Three seconds later is 00:00:01 on 2 January, so the line goes to 020124.txt.
    clock->advance(hours(0) + std::chrono::seconds(3));
    addtolog("po północy");

    EXPECT_EQ(cp1250ToUtf8(home.read("logs/010124.txt")), "01.01.2024 23:59:58 pierwszy\r\n01.01.2024; 23:59:58; " +
                                                              programFilePath() + "; Wydruk uruchom : 1\r\n");
    EXPECT_EQ(cp1250ToUtf8(home.read("logs/020124.txt")), "02.01.2024 00:00:01 po północy\r\n");
}

// A log that cannot be written costs its line, never the caller: the reason stays for
// the doctor and the booth's trace.
TEST(DailyLog, AFailedWriteIsKeptNotThrown)
{
    const std::string line;
    // The static_asserts fail the build if either logger can throw.
    static_assert(noexcept(addtolog(line)));
    static_assert(noexcept(AddLog(line, true)));
    testing::TempHome home;
    // A plain file named logs stops the log folder from being created.
    home.write("logs", "a file where the folder should be");
    const LogFailures before = logFailures();
    addtolog("lost");
    AddLog("lost too", true);
    const LogFailures after = logFailures();
    // Each lost line adds one to the count, and the reason names the path that failed.
    EXPECT_EQ(after.count, before.count + 2);
    EXPECT_NE(after.lastReason.find("logs"), std::string::npos) << after.lastReason;

    std::filesystem::remove(home.file("logs"));
    addtolog("written");
    EXPECT_NE(home.read("logs/" + formatDdMmYy(clock().now()) + ".txt").find("written"), std::string::npos);
}

TEST(Clock, FormatsAndWindowsDayNumbers)
{
    const auto t = fromLocal({2024, 1, 1, 9, 5, 7});
    EXPECT_EQ(windowsDayNumber(t), 45292);
    EXPECT_EQ(formatStamp(t), "20240101090507");
    EXPECT_EQ(formatMmDd(t), "0101");
    EXPECT_EQ(formatDdMmYy(t), "010124");
    EXPECT_EQ(formatDate(t), "01.01.2024");
    // 31 December 1899 is day 1, and 1 January 2024 is day 45292 in the same numbering.
    EXPECT_EQ(windowsDayNumber(fromLocal({1899, 12, 31, 12, 0, 0})), 1);
}

TEST(Paths, ResolveComponentsWithoutRegardToCase)
{
    testing::TempHome home;
    std::filesystem::create_directories(home.file("FRAMES/thumb"));
    // Backslashes count as separators, and each component is matched to an existing directory
    // regardless of case.
    EXPECT_EQ(resolvePath("frames\\THUMB\\img1.jpg"), home.file("FRAMES/thumb/img1.jpg"));
    // Components that do not exist are kept as written.
    EXPECT_EQ(resolvePath("patterns/tmp/x.js"), home.file("patterns/tmp/x.js"));
    EXPECT_EQ(programFolder(), home.home().string() + "/");
}

} // namespace
} // namespace velano
