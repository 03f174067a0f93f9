/*
 * Tests for posting a photo link to Facebook through the external uplfacebook tool. The account
 * setting is split into login and password, and a command line is built for the tool. That line is
 * split back by the Windows start-up rules to show which words the tool would get. PostToFacebook
 * checks its inputs and the tool's presence before handing the line to an injected launcher, and
 * returns true on failure. execFileAndWait runs a real process and takes its verdict from the
 * ExitCode setting.
 */
#include "facebook.h"
#include "settings.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano::sharing {
namespace {

// Only the first bar splits, so the password may hold further bars. No bar gives an empty
// password, and a leading bar gives an empty login.
TEST(FacebookAccount, SplitsAtTheFirstBar)
{
    EXPECT_EQ(splitFacebookAccount("jan@x.example|ta|jne"),
              std::make_pair(std::string("jan@x.example"), std::string("ta|jne")));
    EXPECT_EQ(splitFacebookAccount("jan"), std::make_pair(std::string("jan"), std::string()));
    EXPECT_EQ(splitFacebookAccount("|p"), std::make_pair(std::string(), std::string("p")));
}

// The tool path, link and description are quoted, but login and password are not, and "hide" is
// appended last. A blank in the password therefore splits it into two arguments, "tajne" and
// "haslo".
TEST(FacebookCommandLine, PasswordWithABlankBecomesTwoWords)
{
    const std::string line = facebookCommandLine("/opt/velano booth/uplfacebook", "http://g.example/galeriam/a%20b.jpg",
                                                 "jan@x.example", "tajne haslo", "Velano");
    EXPECT_EQ(line, "\"/opt/velano booth/uplfacebook\" \"http://g.example/galeriam/a%20b.jpg\" jan@x.example "
                    "tajne haslo \"Velano\" hide");
    const std::vector<std::string> expected{"/opt/velano booth/uplfacebook",
                                            "http://g.example/galeriam/a%20b.jpg",
                                            "jan@x.example",
                                            "tajne",
                                            "haslo",
                                            "Velano",
                                            "hide"};
    EXPECT_EQ(splitWindowsCommandLine(line), expected);
}

// An empty description is dropped entirely, not written as an empty quoted pair.
TEST(FacebookCommandLine, EmptyDescriptionIsLeftOut)
{
    const std::string line = facebookCommandLine("/b/uplfacebook", "http://l", "jan", "p", "");
    EXPECT_EQ(line, "\"/b/uplfacebook\" \"http://l\" jan p hide");
}

// A quoted blank stays inside one argument, and \" gives a literal quote. Two backslashes before a
// closing quote give one backslash and end the quote. "" inside a word joins g and h, while a
// standalone "" is an empty argument.
TEST(WindowsCommandLine, FollowsTheStartUpCodeRules)
{
    EXPECT_EQ(splitWindowsCommandLine(R"(a "b c" d\"e "f\\" g""h)"),
              (std::vector<std::string>{"a", "b c", "d\"e", "f\\", "gh"}));
    EXPECT_EQ(splitWindowsCommandLine(R"(x "" y)"), (std::vector<std::string>{"x", "", "y"}));
}

// recorder() returns a launcher that records each command line instead of running it. It checks
// that the launch is hidden and waited for, and answers with m_launchSucceeds so a test can choose
// the outcome.
class PostToFacebookTest : public ::testing::Test {
protected:
    // Only the file's existence matters, because the launcher is replaced and the script is never
    // run.
    void installTool() { m_home.write("uplfacebook", "#!/bin/sh\n"); }
    HelperLauncher recorder()
    {
        return [this](const std::string &line, bool hidden, bool wait, ShareReport &) {
            m_lines.push_back(line);
            EXPECT_TRUE(hidden);
            EXPECT_TRUE(wait);
            return m_launchSucceeds;
        };
    }
    testing::TempHome m_home;
    std::vector<std::string> m_lines;
    bool m_launchSucceeds = true;
    ShareReport m_report;
};

// An empty link, a login of blanks, or a password of blanks each fail before any launch. Each case
// logs one line ending in the link, which is empty in the first case.
TEST_F(PostToFacebookTest, MissingPiecesFailWithoutStartingTheTool)
{
    installTool();
    EXPECT_TRUE(PostToFacebook("", "jan", "Velano", "p", m_report, recorder()));
    EXPECT_TRUE(PostToFacebook("http://l", " ", "Velano", "p", m_report, recorder()));
    EXPECT_TRUE(PostToFacebook("http://l", "jan", "Velano", "  ", m_report, recorder()));
    EXPECT_TRUE(m_lines.empty());
    ASSERT_EQ(m_report.logLines.size(), 3u);
    EXPECT_EQ(m_report.logLines[0], "*** sendface:  BRAK login, pass, file ");
    EXPECT_EQ(m_report.logLines[1], "*** sendface:  BRAK login, pass, file http://l");
}

// Without the uplfacebook file in the home, the call fails with a single log line and the launcher
// is never called.
TEST_F(PostToFacebookTest, MissingToolFails)
{
    EXPECT_TRUE(PostToFacebook("http://l", "jan", "Velano", "p", m_report, recorder()));
    EXPECT_TRUE(m_lines.empty());
    EXPECT_EQ(m_report.logLines, std::vector<std::string>{"*** sendface:  BRAK uplfacebook.exe"});
}

// A launcher answering true makes PostToFacebook return false, and the empty description leaves no
// quoted word in the line. After a failed launch, no log line may contain any part of the
// password.
TEST_F(PostToFacebookTest, ResultIsTheLaunchersVerdictInverted)
{
    installTool();
    EXPECT_FALSE(PostToFacebook("http://l", "jan", "", "sekret x", m_report, recorder()));
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0], "\"" + m_home.home().string() + "/uplfacebook\" \"http://l\" jan sekret x hide");
    m_launchSucceeds = false;
    EXPECT_TRUE(PostToFacebook("http://l", "jan", "Velano", "sekret x", m_report, recorder()));
    for (const std::string &line : m_report.logLines)
        EXPECT_EQ(line.find("sekret"), std::string::npos) << line;
}

// The script exits 0 every time. Without the setting the call returns false and its log line ends
// in 1. With ExitCode set to 0 it returns true and logs 0.
TEST(ExecFileAndWait, ExitCodeSettingDecidesAndIsLogged)
{
    testing::TempHome home;
    home.write("tool.sh", "#!/bin/sh\nexit 0\n");
    // owner_all includes execute permission; without it the script could not be started.
    std::filesystem::permissions(home.file("tool.sh"), std::filesystem::perms::owner_all);
    const std::string line = "\"" + home.file("tool.sh").string() + "\" a";
    ShareReport report;
    EXPECT_FALSE(execFileAndWait(line, true, true, report));
    EXPECT_EQ(report.logLines, std::vector<std::string>{"ExecFileAndWait:1"});
    setfieldbyini("ExitCode", "0", false);
    EXPECT_TRUE(execFileAndWait(line, true, true, report));
    EXPECT_EQ(report.logLines.back(), "ExecFileAndWait:0");
    // A tool that cannot be started is no success either way... unless the setting says so.
    setfieldbyini("ExitCode", "1", false);
    // A tool that cannot start gives false both when waited for and when not.
    EXPECT_FALSE(execFileAndWait("\"/nonexistent/tool\"", true, true, report));
    EXPECT_FALSE(execFileAndWait("\"/nonexistent/tool\"", true, false, report));
}

// The last argument is a timeout in milliseconds. At 300 ms the call gives up on the five-second
// sleep and returns false well within three seconds.
TEST(ExecFileAndWait, GivesUpOnAHelperThatHangs)
{
    testing::TempHome home;
    home.write("hang.sh", "#!/bin/sh\nsleep 5\n");
    std::filesystem::permissions(home.file("hang.sh"), std::filesystem::perms::owner_all);
    ShareReport report;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(execFileAndWait("\"" + home.file("hang.sh").string() + "\"", true, true, report, 300));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

} // namespace
} // namespace velano::sharing
