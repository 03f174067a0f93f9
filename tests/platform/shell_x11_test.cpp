// The X11 panel hiding of the shell layer against a private Xvfb display.
#include "shell_x11_panels.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Passed to `posix_spawn` so that Xvfb inherits this process's environment.
extern char **environ;

namespace {

// Xvfb on the first free display, stopped at the end.
class Xvfb {
public:
    Xvfb()
    {
        // The loop does not stop at the first hit, so /usr/local/bin wins when both exist.
        const char *candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        std::string program;
        for (const char *c : candidates)
            if (std::filesystem::exists(c))
                program = c;
        // Without Xvfb, the display stays unset and every fixture test is skipped.
        if (program.empty())
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // With -displayfd, Xvfb picks a free display and writes its number and a newline to this
        // descriptor.
        const std::string fd = std::to_string(fds[1]);
        const char *argv[] = {program.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                              "640x480x24",    "-nolisten",  "tcp",      nullptr};
        // On failure, `m_pid` is reset to -1 so the destructor kills nothing.
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, const_cast<char **>(argv), environ) != 0) {
            m_pid = -1;
            return;
        }
        // The parent closes its write end, so the read below sees end of file if Xvfb exits
        // without writing.
        close(fds[1]);
        char buffer[32] = {};
        ssize_t n = 0, got = 0;
        // Reads one byte at a time until a newline, end of file, an error, or 31 bytes, which
        // leaves room for the terminator. For example, "1\n" gives got 1 and the display ":1".
        while (got < static_cast<ssize_t>(sizeof buffer) - 1 && (n = read(fds[0], buffer + got, 1)) == 1) {
            if (buffer[got] == '\n')
                break;
            ++got;
        }
        close(fds[0]);
        buffer[got] = 0;
        // A `got` of 0 means no number arrived, so `display()` stays empty.
        if (got > 0)
            m_display = std::string(":") + buffer;
    }
    ~Xvfb()
    {
        // Only a process that was actually spawned is signalled, then reaped with `waitpid`.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::optional<std::string> &display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::optional<std::string> m_display;
};

// Lets `unique_ptr` close the xcb connection.
struct Disconnect {
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};

class X11PanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `GTEST_SKIP` in `SetUp` skips the test body.
        if (!xvfb.display())
            GTEST_SKIP() << "Xvfb is not available";
        // Both `xcb_connect(nullptr)` and `X11Panels::open` find the private server through
        // `DISPLAY`.
        setenv("DISPLAY", xvfb.display()->c_str(), 1);
        client.reset(xcb_connect(nullptr, nullptr));
        ASSERT_FALSE(xcb_connection_has_error(client.get()));
        // The root window of the first screen becomes the parent of every test window.
        root = xcb_setup_roots_iterator(xcb_get_setup(client.get())).data->root;
    }
    void TearDown() override { unsetenv("DISPLAY"); }

    xcb_atom_t atom(const char *name)
    {
        // An `only_if_exists` of 0 creates the atom if the server does not know it yet.
        auto *reply =
            xcb_intern_atom_reply(client.get(), xcb_intern_atom(client.get(), 0, strlen(name), name), nullptr);
        const xcb_atom_t a = reply->atom;
        free(reply);
        return a;
    }

    // A mapped top-level window, optionally of the given window type.
    xcb_window_t window(const char *type)
    {
        xcb_connection_t *c = client.get();
        const xcb_window_t w = xcb_generate_id(c);
        // A 100×30 window at the origin, with no border and no attribute values.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 100, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (type) {
            const xcb_atom_t value = atom(type);
            // One 32-bit atom replaces any earlier window type.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &value);
        }
        xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    }

    bool viewable(xcb_window_t w)
    {
        auto *reply =
            xcb_get_window_attributes_reply(client.get(), xcb_get_window_attributes(client.get(), w), nullptr);
        // A null reply, as for a destroyed window, counts as not viewable.
        const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return result;
    }

    // Members are destroyed in reverse order, so `client` disconnects before Xvfb is stopped.
    Xvfb xvfb;
    std::unique_ptr<xcb_connection_t, Disconnect> client;
    xcb_window_t root = 0;
};

} // namespace

TEST_F(X11PanelsTest, HidesDocksAndTheDesktopButNothingElseAndShowsThemAgain)
{
    const xcb_window_t dock = window("_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_window_t desktop = window("_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_window_t normal = window("_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_window_t untyped = window(nullptr);
    // Xvfb runs no window manager, so mapping takes effect directly.
    ASSERT_TRUE(viewable(dock));

    auto panels = velano::X11Panels::open();
    ASSERT_NE(panels, nullptr);
    panels->hide();
    EXPECT_FALSE(viewable(dock));
    EXPECT_FALSE(viewable(desktop));
    EXPECT_TRUE(viewable(normal));
    // Normal and untyped windows must be left alone.
    EXPECT_TRUE(viewable(untyped));

    // A panel that comes back is hidden again by the next call.
    xcb_map_window(client.get(), dock);
    xcb_flush(client.get());
    ASSERT_TRUE(viewable(dock));
    panels->hide();
    EXPECT_FALSE(viewable(dock));

    panels->show();
    EXPECT_TRUE(viewable(dock));
    EXPECT_TRUE(viewable(desktop));
}

TEST_F(X11PanelsTest, PanelThatVanishedIsNoError)
{
    const xcb_window_t dock = window("_NET_WM_WINDOW_TYPE_DOCK");
    auto panels = velano::X11Panels::open();
    ASSERT_NE(panels, nullptr);
    panels->hide();
    // The hidden dock is destroyed before `show`; the later calls must handle the missing window
    // without failing.
    xcb_destroy_window(client.get(), dock);
    xcb_flush(client.get());
    panels->show();
    panels->hide();
}

TEST(X11PanelsOpen, NoDisplayGivesNoPanels)
{
    const char *old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    // The test assumes nothing listens on display 31999, so `open` must return null.
    setenv("DISPLAY", ":31999", 1);
    EXPECT_EQ(velano::X11Panels::open(), nullptr);
    // Restores `DISPLAY` exactly as it was, including its absence.
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}
