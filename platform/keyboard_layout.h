#pragma once

#include <memory>
#include <string>

namespace velano {

// What a change of the keyboard layout did: whether the keyboard changed, and a line for
// the log either way ("" when there is nothing worth logging).
struct LayoutChange {
    bool done = false;
    std::string note;
};

// The keyboard layout of the desktop session, switched while the operator types texts
// of another script (Russian translations) and put back afterwards.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // Makes layout ("pl", "ru") the keyboard's. The first switch remembers the
    // operator's own layout; without a way to remember it the keyboard is left alone.
    virtual LayoutChange switchTo(const std::string &layout) = 0;
    // Puts back the layout remembered by the first switch; nothing when none was made.
    virtual LayoutChange restore() = 0;
};

// On an X11 session: the standard tool setxkbmap (-query, -layout). On Wayland, without
// a display or without the tool, the keyboard is left alone and the result says why.
std::unique_ptr<KeyboardLayout> makeKeyboardLayout();

} // namespace velano
