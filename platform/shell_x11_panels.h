#pragma once

#include <memory>

namespace velano {

// The dock and desktop windows of an X11 desktop (panels, taskbars, the icon window),
// unmapped on request and mapped again later, as any X client may do with any window.
class X11Panels {
public:
    // nullptr when no X display can be opened.
    static std::unique_ptr<X11Panels> open();
    ~X11Panels();
    X11Panels(const X11Panels &) = delete;
    X11Panels &operator=(const X11Panels &) = delete;

    void hide();
    void show();

private:
    struct State;
    explicit X11Panels(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace velano
