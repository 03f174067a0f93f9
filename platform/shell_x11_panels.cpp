/*
 * Finds the dock and desktop windows of an X11 screen over its own xcb connection and unmaps them.
 * Each one is remembered so show can map it again. open connects to the default display, picks the
 * screen xcb reports, and interns the window-type atoms once. hide scans both the client list and
 * the root's children; hide and show each flush and then wait for a round trip. State holds the
 * connection, the atoms and the hidden windows behind a pointer, so the header needs no xcb types.
 */
#include "shell_x11_panels.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace velano {
namespace {

// xcb replies and errors are malloc'd buffers, so they are released with free.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name), &error));
    std::free(error);
    // A failed request yields XCB_ATOM_NONE instead of an error.
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

struct X11Panels::State {
    Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t typeDock = XCB_ATOM_NONE;
    xcb_atom_t typeDesktop = XCB_ATOM_NONE;
    // Windows unmapped by hide and not yet mapped again. Being a set, it keeps a window seen
    // twice, in one scan or across scans, only once, so show maps it once.
    std::set<xcb_window_t> hidden;

    std::vector<xcb_window_t> topLevelWindows() const
    {
        xcb_connection_t *c = connection.get();
        std::vector<xcb_window_t> windows;
        xcb_generic_error_t *error = nullptr;
        // Managed windows (docks are usually not reparented, so they are listed here) ...
        Reply<xcb_get_property_reply_t> list(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), &error));
        std::free(error);
        error = nullptr;
        // Format 32 means each entry is a 4-byte window id, hence the byte length divided by 4. At
        // most 4096 32-bit units are requested.
        if (list && list->format == 32) {
            const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
            windows.assign(ids, ids + xcb_get_property_value_length(list.get()) / 4);
        }
        // ... plus the root's children, for panels the window manager does not list.
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), &error));
        std::free(error);
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            // A window may appear in both lists; it is then checked twice, and the hidden set
            // still holds it once.
            windows.insert(windows.end(), children, children + xcb_query_tree_children_length(tree.get()));
        }
        return windows;
    }

    bool isPanel(xcb_window_t window) const
    {
        xcb_connection_t *c = connection.get();
        xcb_generic_error_t *error = nullptr;
        Reply<xcb_get_property_reply_t> type(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, windowType, XCB_ATOM_ATOM, 0, 32), &error));
        std::free(error);
        // A window with no type property, or with another format, counts as no panel.
        if (!type || type->format != 32)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(type.get()));
        const int count = xcb_get_property_value_length(type.get()) / 4;
        for (int i = 0; i < count; ++i)
            if (atoms[i] == typeDock || atoms[i] == typeDesktop)
                return true;
        return false;
    }

    bool isViewable(xcb_window_t window) const
    {
        xcb_connection_t *c = connection.get();
        xcb_generic_error_t *error = nullptr;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
        std::free(error);
        // Only windows that are mapped and have mapped ancestors count. Windows already unmapped
        // never enter the hidden set, so show never maps what hide did not unmap.
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Waits until the server has carried out what was sent (a round trip), so a hidden
    // panel is hidden when hide() returns. Errors of requests without replies (a panel
    // that vanished meanwhile) arrive as events; nobody else reads this connection, so
    // they are dropped here.
    void sync() const
    {
        xcb_connection_t *c = connection.get();
        // GetInputFocus is sent only for its reply: once the reply arrives, every earlier request
        // has been processed.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection.get()))
            std::free(event);
    }
};

std::unique_ptr<X11Panels> X11Panels::open()
{
    int screenNumber = 0;
    Connection connection(xcb_connect(nullptr, &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get()))
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Steps to the screen number chosen by the display name; a number too large leaves rem at
    // zero, and open then fails.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;

    auto state = std::make_unique<State>();
    xcb_connection_t *c = connection.get();
    state->root = screens.data->root;
    state->clientList = internAtom(c, "_NET_CLIENT_LIST");
    state->windowType = internAtom(c, "_NET_WM_WINDOW_TYPE");
    state->typeDock = internAtom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    state->typeDesktop = internAtom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    // The connection moves into State last, after all atoms have been interned on it.
    state->connection = std::move(connection);
    return std::unique_ptr<X11Panels>(new X11Panels(std::move(state)));
}

X11Panels::X11Panels(std::unique_ptr<State> state) : m_state(std::move(state)) {}

X11Panels::~X11Panels() = default;

void X11Panels::hide()
{
    State &s = *m_state;
    for (xcb_window_t window : s.topLevelWindows()) {
        // Checking viewability first skips the type-property query for unmapped windows.
        if (!s.isViewable(window) || !s.isPanel(window))
            continue;
        xcb_unmap_window(s.connection.get(), window);
        s.hidden.insert(window);
    }
    xcb_flush(s.connection.get());
    s.sync();
}

void X11Panels::show()
{
    State &s = *m_state;
    for (xcb_window_t window : s.hidden)
        xcb_map_window(s.connection.get(), window);
    // Cleared even for windows that no longer exist, so a later show does not try them again.
    s.hidden.clear();
    xcb_flush(s.connection.get());
    s.sync();
}

} // namespace velano
