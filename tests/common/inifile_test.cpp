/*
 * Tests IniDocument, an in-memory parse of INI text that edits single lines in place, and IniFile,
 * which reads and writes that text on disk in Windows-1250. Reads follow Windows profile rules:
 * section and key names ignore case, blanks around a value are trimmed, quotes are stripped, and
 * the first of duplicated keys wins. Writes keep every other byte, including mixed line endings
 * and bytes outside the code page. They refuse names and values that would add lines or sections,
 * and they remove only stale temporaries of the same file. An outside Python configparser reading
 * the file confirms that another parser sees the same values.
 */
#include "inifile.h"

#include "support/run.h"
#include "support/temp_home.h"
#include "text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace velano {
namespace {

TEST(IniDocument, WriteChangesOnlyItsOwnLine)
{
    // Mixed CRLF and bare LF endings, a comment and a padded key must all survive byte for byte;
    // only Delay's value changes.
    const std::string text = "; booth settings\r\n[options]\r\nDelay=3\r\n  Name = Ala \r\n\r\n[Printer]\nleft=0,1\n";
    IniDocument doc(text);
    doc.setValue("OPTIONS", "delay", "5");
    EXPECT_EQ(doc.text(), "; booth settings\r\n[options]\r\nDelay=5\r\n  Name = Ala \r\n\r\n[Printer]\nleft=0,1\n");
}

TEST(IniDocument, ASectionsEntriesReadAsTheirValuesDo)
{
    IniDocument doc("[FRAMES1]\r\nW1 = 40\r\n; W2=9\r\nw1=second\r\nLTXT=\"a=b\"\r\n\r\n[FRAMES2]\r\nW1=7\r\n");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The ";" line is skipped, the later "w1" loses to the first W1, and the quotes around a=b are
    // stripped after splitting at the first '='.
    EXPECT_EQ(doc.entries("frames1"), (Entries{{"W1", "40"}, {"LTXT", "a=b"}}));
    for (const auto &[key, value] : doc.entries("FRAMES1"))
        EXPECT_EQ(doc.value("FRAMES1", key), value) << key;
    EXPECT_EQ(doc.keys("FRAMES1"), (std::vector<std::string>{"W1", "LTXT"}));
    EXPECT_TRUE(doc.entries("FRAMES3").empty());
}

TEST(IniDocument, ReadsWithWindowsSemantics)
{
    // Unquoted blanks around a value are trimmed; inside quotes they are kept.
    IniDocument doc("[Options]\r\nname =  value with blanks  \r\nquoted=\"  kept  \"\r\nname=second\r\n");
    EXPECT_EQ(doc.value("options", "NAME"), "value with blanks");
    EXPECT_EQ(doc.value("options", "quoted"), "  kept  ");
    EXPECT_EQ(doc.value("options", "missing"), std::nullopt);
    EXPECT_EQ(doc.value("other", "name"), std::nullopt);
}

TEST(IniDocument, NewKeysGoAtTheEndOfTheirSectionAndNewSectionsAtTheEnd)
{
    // The text ends without a line break, so appending section c has to add CRLF after "y=2"
    // first.
    IniDocument doc("[a]\r\nx=1\r\n\r\n[b]\r\ny=2");
    doc.setValue("a", "z", "3");
    doc.setValue("c", "w", "4");
    // z goes after x but before the blank line that closes section a.
    EXPECT_EQ(doc.text(), "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n[c]\r\nw=4\r\n");
    EXPECT_EQ(doc.keys("A"), (std::vector<std::string>{"x", "z"}));
    EXPECT_TRUE(doc.removeSection("b"));
    EXPECT_FALSE(doc.hasSection("b"));
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedOnWrite)
{
    testing::TempHome home;
    IniFile ini(home.file("config.ini"));
    EXPECT_EQ(ini.read("options", "x"), "");
    ini.write("options", "x", "Zażółć");
    // The file holds Windows-1250 bytes, and the read returns UTF-8.
    EXPECT_EQ(home.read("config.ini"), "[options]\r\nx=Za" + utf8ToCp1250("żółć") + "\r\n");
    EXPECT_EQ(ini.read("OPTIONS", "X"), "Zażółć");
}

TEST(IniFile, AnIndependentReaderSeesTheSameValues)
{
    testing::TempHome home;
    IniFile ini(home.file("config.ini"));
    ini.write("options", "tekst", "Zażółć gęślą jaźń");
    ini.write("options", "liczba", "10,6");
    ini.write("FRAMES1", "X1", "12");
    // interpolation=None stops '%' from being treated as a reference. configparser lowercases
    // keys, which is why x1 finds X1.
    const std::string script = "import configparser,sys\n"
                               "c=configparser.ConfigParser(interpolation=None)\n"
                               "c.read(sys.argv[1],encoding='cp1250')\n"
                               "print(c['options']['tekst']);print(c['options']['liczba']);print(c['FRAMES1']['x1'])\n";
    const auto result = testing::run({"/usr/bin/python3", "-c", script, home.file("config.ini").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Zażółć gęślą jaźń\n10,6\n12\n");
}

TEST(IniFile, ReadOnlyFolderMakesTheWriteFailAndKeepsTheFile)
{
    // Root ignores folder permissions, so the refused write cannot be provoked.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    testing::TempHome home;
    IniFile ini(home.file("config.ini"));
    ini.write("options", "a", "1");
    // Removing write permission from the folder is what makes the second write throw.
    std::filesystem::permissions(home.home(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(ini.write("options", "a", "2"), std::runtime_error);
    // Permissions are restored before the read-back, so only the effect of the failed write is
    // checked.
    std::filesystem::permissions(home.home(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ini.read("options", "a"), "1");
}

struct ForgedWrite {
    const char *section;
    const char *key;
    const char *value;
};

class IniForgery : public ::testing::TestWithParam<ForgedWrite> {};

// Each write would otherwise read back as a key or a section it does not own.
TEST_P(IniForgery, IsRefusedAndLeavesTheFileAsItWas)
{
    testing::TempHome home;
    // Both sections already exist, so a forged write would change what Printer/VirtualFolder reads
    // as.
    const std::string before = "[options]\r\nFoo=1\r\n[Printer]\r\nVirtualFolder=out\r\n";
    home.write("config.ini", before);
    IniFile ini(home.file("config.ini"));
    EXPECT_THROW(ini.write(GetParam().section, GetParam().key, GetParam().value), std::invalid_argument);
    EXPECT_EQ(home.read("config.ini"), before);
    EXPECT_EQ(ini.read("Printer", "VirtualFolder"), "out");
}

// The cases cover CRLF, LF and bare CR in a value, CRLF and '=' in a key, and CRLF and ']' in a
// section name.
INSTANTIATE_TEST_SUITE_P(Writes, IniForgery,
                         ::testing::Values(ForgedWrite{"options", "Foo", "x\r\n[Printer]\r\nVirtualFolder=/etc"},
                                           ForgedWrite{"options", "Foo", "x\nVirtualFolder=/etc"},
                                           ForgedWrite{"options", "Foo", "x\r"},
                                           ForgedWrite{"options", "VirtualFolder=/etc\r\n[Printer", "1"},
                                           ForgedWrite{"options", "a=b", "1"},
                                           ForgedWrite{"Printer]\r\nVirtualFolder=/etc\r\n[x", "k", "1"},
                                           ForgedWrite{"Printer]x", "k", "1"}));

TEST(IniFile, ACounterWriteKeepsEveryOtherByte)
{
    testing::TempHome home;
    // UTF-8 text written by an operator's editor ("Łódź" holds the byte 81), the five
    // bytes Windows-1250 leaves undefined, a bare LF and a line without a break.
    const std::string other = "[opis]\r\nopis=\xC5\x81\xC3\xB3"
                              "d\xC5\xBA\r\ngaps=\x81\x83\x88\x90\x98\n";
    // The counter section sits after the odd bytes, and the file ends in "; end" with no line
    // break; both must stay as they were.
    home.write("config.ini", other + "[paperlicznik]\r\ncountglb=41\r\n; end");
    IniFile ini(home.file("config.ini"));
    ini.write("paperlicznik", "countglb", "42");
    EXPECT_EQ(home.read("config.ini"), other + "[paperlicznik]\r\ncountglb=42\r\n; end");
    // The five undefined bytes survive conversion to UTF-8 and back, which keeps them intact
    // through a write.
    EXPECT_EQ(utf8ToCp1250(cp1250ToUtf8("\x81\x83\x88\x90\x98")), "\x81\x83\x88\x90\x98");
}

TEST(IniFile, ALastLineEndedByABareCrKeepsTheWritesAfterIt)
{
    testing::TempHome home;
    // The last line ends in a bare CR. Writes after it must still be found under their sections,
    // and Delay must stay readable.
    home.write("config.ini", "[options]\r\nDelay=3\r");
    IniFile ini(home.file("config.ini"));
    ini.write("Printer", "left", "1");
    ini.write("options", "Name", "Ala");
    EXPECT_EQ(ini.read("Printer", "left"), "1");
    EXPECT_EQ(ini.read("options", "Name"), "Ala");
    EXPECT_EQ(ini.read("options", "Delay"), "3");
}

TEST(IniFile, AWriteRemovesOnlyOldTemporariesOfItsOwnFile)
{
    testing::TempHome home;
    namespace fs = std::filesystem;
    // Temporaries an hour old count as stale. .99 keeps its fresh time, so it is treated as a
    // write that may be in progress.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char *name : {".config.ini.123456.tmp", ".config.ini.7.tmp", ".config.ini.fresh.tmp",
                             ".other.ini.123456.tmp", ".config.ini.99.tmp"}) {
        home.write(name, "x");
        if (std::string(name) != ".config.ini.99.tmp")
            fs::last_write_time(home.file(name), old);
    }
    IniFile(home.file("config.ini")).write("options", "a", "1");
    EXPECT_FALSE(fs::exists(home.file(".config.ini.123456.tmp")));
    EXPECT_FALSE(fs::exists(home.file(".config.ini.7.tmp")));
    EXPECT_TRUE(fs::exists(home.file(".config.ini.fresh.tmp"))); // not a name we give
    EXPECT_TRUE(fs::exists(home.file(".other.ini.123456.tmp"))); // another file's
    EXPECT_TRUE(fs::exists(home.file(".config.ini.99.tmp")));    // may be a write in progress
}

} // namespace
} // namespace velano
