// The keyboard layout on X11 through a stand-in setxkbmap on a private PATH: it records
// its arguments and answers -query with a layout of two groups and a variant.
#include "keyboard_layout.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

// Sets one environment variable, or unsets it when the value is null. On destruction it puts back
// the earlier value, or unsets the variable if there was none. Only the name pointer is kept, so
// the name must outlive the object; the tests pass string literals.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

class KeyboardLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per process id holds the script and its call log, and TearDown removes it.
        m_folder = fs::temp_directory_path() / ("velano-xkb-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        m_calls = m_folder / "calls";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A setxkbmap that logs each call as one line and exits with exitCode.
    void installTool(const std::string &query, int exitCode = 0)
    {
        // The script appends its arguments as one line to the call log. When called with -query it
        // prints query with no trailing newline, and it always exits with exitCode. owner_all
        // makes it executable.
        const fs::path tool = m_folder / "setxkbmap";
        std::ofstream(tool) << "#!/bin/sh\n"
                            << "echo \"$*\" >> '" << m_calls.string() << "'\n"
                            << "if [ \"$1\" = -query ]; then printf '%s' '" << query << "'; fi\n"
                            << "exit " << exitCode << "\n";
        fs::permissions(tool, fs::perms::owner_all);
    }
    std::string calls() const
    {
        // Returns an empty string when the script never ran, because the log file then does not
        // exist.
        std::ifstream in(m_calls);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    fs::path m_folder;
    fs::path m_calls;
};

// Two groups, us and de, with an empty variant for us and nodeadkeys for de.
constexpr const char *kQuery = "rules:      evdev\nmodel:      pc105\nlayout:     us,de\nvariant:    ,nodeadkeys\n";

TEST_F(KeyboardLayoutTest, SwitchesOnX11AndRestoresTheOperatorsLayoutOnce)
{
    installTool(kQuery);
    // PATH holds only the test folder, so the only setxkbmap found is the script.
    ScopedEnv path("PATH", m_folder.c_str()), display("DISPLAY", ":5"), wayland("WAYLAND_DISPLAY", nullptr),
        session("XDG_SESSION_TYPE", "x11");
    auto keyboard = makeKeyboardLayout();
    EXPECT_TRUE(keyboard->switchTo("ru").done);
    EXPECT_TRUE(keyboard->switchTo("pl").done);
    const LayoutChange restored = keyboard->restore();
    EXPECT_TRUE(restored.done) << restored.note;
    EXPECT_FALSE(keyboard->restore().done); // nothing left to put back
    // One -query before the first switch records the operator's layout. Restore then puts back
    // both groups and both variants in a single call.
    EXPECT_EQ(calls(), "-query\n-layout ru\n-layout pl\n-layout us,de -variant ,nodeadkeys\n");
}

struct LeftAlone {
    const char *name;
    const char *display;
    const char *wayland;
    bool tool;
    const char *query;
    int exitCode;
    const char *why;
};

// Lets gtest print a case by its name.
void PrintTo(const LeftAlone &c, std::ostream *os)
{
    *os << c.name;
}

class KeyboardLeftAlone : public KeyboardLayoutTest, public ::testing::WithParamInterface<LeftAlone> {};

TEST_P(KeyboardLeftAlone, NothingChangesAndTheNoteSaysWhy)
{
    const LeftAlone &c = GetParam();
    if (c.tool)
        installTool(c.query, c.exitCode);
    // XDG_SESSION_TYPE is unset, so only DISPLAY and WAYLAND_DISPLAY decide the kind of session.
    ScopedEnv path("PATH", m_folder.c_str()), display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
        session("XDG_SESSION_TYPE", nullptr);
    auto keyboard = makeKeyboardLayout();
    const LayoutChange change = keyboard->switchTo("ru");
    EXPECT_FALSE(change.done);
    EXPECT_NE(change.note.find(c.why), std::string::npos) << change.note;
    EXPECT_FALSE(keyboard->restore().done);
    // -query may run, but no layout may be set.
    EXPECT_EQ(calls().find("-layout"), std::string::npos) << calls();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardLeftAlone,
                         ::testing::Values(LeftAlone{"NoDisplay", nullptr, nullptr, true, kQuery, 0, "no X11 display"},
                                           LeftAlone{"Wayland", ":5", "wayland-0", true, kQuery, 0, "Wayland"},
                                           LeftAlone{"NoTool", ":5", nullptr, false, "", 0, "not installed"},
                                           LeftAlone{"ToolFails", ":5", nullptr, true, kQuery, 1, "setxkbmap failed"},
                                           LeftAlone{"UnknownCurrentLayout", ":5", nullptr, true, "rules: evdev\n", 0,
                                                     "unknown"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velano
