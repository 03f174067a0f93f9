#include "inifile.h"

#include "support/run.h"
#include "support/temp_home.h"
#include "text.h"

#include <gtest/gtest.h>

namespace velano {
namespace {

TEST(IniDocument, WriteChangesOnlyItsOwnLine)
{
    const std::string text = "; booth settings\r\n[options]\r\nDelay=3\r\n  Name = Ala \r\n\r\n[Printer]\nleft=0,1\n";
    IniDocument doc(text);
    doc.setValue("OPTIONS", "delay", "5");
    EXPECT_EQ(doc.text(), "; booth settings\r\n[options]\r\nDelay=5\r\n  Name = Ala \r\n\r\n[Printer]\nleft=0,1\n");
}

TEST(IniDocument, ReadsWithWindowsSemantics)
{
    IniDocument doc("[Options]\r\nname =  value with blanks  \r\nquoted=\"  kept  \"\r\nname=second\r\n");
    EXPECT_EQ(doc.value("options", "NAME"), "value with blanks");
    EXPECT_EQ(doc.value("options", "quoted"), "  kept  ");
    EXPECT_EQ(doc.value("options", "missing"), std::nullopt);
    EXPECT_EQ(doc.value("other", "name"), std::nullopt);
}

TEST(IniDocument, NewKeysGoAtTheEndOfTheirSectionAndNewSectionsAtTheEnd)
{
    IniDocument doc("[a]\r\nx=1\r\n\r\n[b]\r\ny=2");
    doc.setValue("a", "z", "3");
    doc.setValue("c", "w", "4");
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
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.read(sys.argv[1],encoding='cp1250')\n"
        "print(c['options']['tekst']);print(c['options']['liczba']);print(c['FRAMES1']['x1'])\n";
    const auto result = testing::run({"/usr/bin/python3", "-c", script, home.file("config.ini").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Zażółć gęślą jaźń\n10,6\n12\n");
}

TEST(IniFile, ReadOnlyFolderMakesTheWriteFailAndKeepsTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    testing::TempHome home;
    IniFile ini(home.file("config.ini"));
    ini.write("options", "a", "1");
    std::filesystem::permissions(home.home(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(ini.write("options", "a", "2"), std::runtime_error);
    std::filesystem::permissions(home.home(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ini.read("options", "a"), "1");
}

} // namespace
} // namespace velano
