// velano-tool's settings, language, scrambler, log and counter commands.
#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace velano {
namespace {

using testing::runTool;

class Tool : public ::testing::Test {
protected:
    // Puts --home for the fixture's temporary home in front of the arguments, so every run uses
    // that folder; the result holds the exit status and captured output.
    testing::RunResult tool(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--home", home.home().string()});
        return runTool(args);
    }
    testing::TempHome home;
};

TEST_F(Tool, IniGetWritesTheDefaultAndSetChangesIt)
{
    // get prints the value with a trailing newline and decodes the #13#10 escapes of a default.
    // The following lines show that section and key match regardless of case.
    EXPECT_EQ(tool({"ini", "get", "opis", "--default", "a#13#10b"}).out, "a\r\nb\n");
    EXPECT_EQ(tool({"ini", "set", "dpi", "300", "--section", "Printer"}).status, 0);
    EXPECT_EQ(tool({"ini", "get", "DPI", "--section", "printer"}).out, "300\n");
    EXPECT_EQ(tool({"ini", "set", "passd", "1234", "--encoded", "--registry"}).status, 0);
    // Without --machine the registry value goes to the user hive; asking the machine hive, where
    // nothing was set, prints the default.
    EXPECT_EQ(tool({"ini", "get", "passd", "--encoded", "--registry", "--default", "7259"}).out, "1234\n");
    EXPECT_EQ(tool({"ini", "get", "passd", "--encoded", "--registry", "--machine", "--default", "7259"}).out, "7259\n");
}

TEST_F(Tool, IniSetRefusesTextThatWouldForgeASection)
{
    EXPECT_EQ(tool({"ini", "set", "dpi", "300", "--section", "Printer"}).status, 0);
    // Written raw, this value would add a [Printer] section holding a new key. set exits 1 with an
    // error naming the line break, and the later get shows that no such key appeared.
    const auto forged = tool({"ini", "set", "Foo", "x\r\n[Printer]\r\nVirtualFolder=/tmp/elsewhere"});
    EXPECT_EQ(forged.status, 1);
    EXPECT_NE(forged.err.find("line break"), std::string::npos) << forged.err;
    EXPECT_EQ(tool({"ini", "get", "VirtualFolder", "--section", "Printer", "--default", "none"}).out, "none\n");
}

TEST_F(Tool, LanguageScramblerLogAndCounters)
{
    // With "-" as the language, the given text is used and @var is replaced by the --var value.
    EXPECT_EQ(tool({"lang", "get", "-", "k", "Zostało @var", "--var", "3"}).out, "Zostało 3\n");
    EXPECT_EQ(tool({"lang", "set", "lang_pol", "k", "Tak"}).status, 0);
    EXPECT_EQ(tool({"lang", "get", "lang_pol", "k", "Nie"}).out, "Tak\n");

    const auto scrambled = tool({"scramble", "7259"}).out;
    // The trailing newline of scramble's output is cut before it goes back in; text that will not
    // unscramble prints an empty line.
    EXPECT_EQ(tool({"unscramble", scrambled.substr(0, scrambled.size() - 1)}).out, "7259\n");
    EXPECT_EQ(tool({"unscramble", "nonsense"}).out, "\n");

    EXPECT_EQ(tool({"log", "hello"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(home.file("logs")));

    // The printed counts fall as sheets are counted: 699 from 700 leaves 1, and one more leaves 0.
    EXPECT_EQ(tool({"counters", "paper-left"}).out, "700\n");
    EXPECT_EQ(tool({"counters", "count-sheets", "699"}).out, "1\n");
    EXPECT_EQ(tool({"counters", "count-sheets", "1"}).out, "0\n");
    EXPECT_EQ(tool({"counters", "add-since-start", "2"}).status, 0);
    EXPECT_EQ(tool({"counters", "reset-start"}).out, "0\n");
}

TEST_F(Tool, UsageErrorsExitWithTwoAndOneLine)
{
    // Each malformed command line must exit with status 2 and write exactly one line to stderr.
    for (const auto &args : std::vector<std::vector<std::string>>{{},
                                                                  {"nonsense"},
                                                                  {"ini", "get"},
                                                                  {"ini", "set", "k"},
                                                                  {"counters", "count-sheets", "x"},
                                                                  {"log", "a", "b"}}) {
        const auto result = tool(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

} // namespace
} // namespace velano
