#pragma once

#include <memory>

class QWidget;

namespace velano {

// How a program's window sits on the screen.
enum class ShellWindowKind {
    FullScreen, // frameless, above every other window, covering the whole screen (the booth)
    ToolWindow, // frameless, above every other window, no taskbar entry; the caller places it (the pad)
};

// The desktop around the kiosk's windows: keeping a window on top, the pointer, and the
// desktop's panels (taskbar, dock, desktop icons). Panels are hidden where the desktop
// offers a way and left alone where it offers none.
class Shell {
public:
    virtual ~Shell() = default;

    // Sets the window's flags (and, for FullScreen, its state); call before showing it.
    virtual void prepareWindow(QWidget &window, ShellWindowKind kind) = 0;
    // Hides the desktop's panels and icon window; cheap enough to repeat on a timer, so a
    // panel that comes back is hidden again.
    virtual void hidePanels() = 0;
    // Shows again every panel this object has hidden.
    virtual void showPanels() = 0;
    virtual void setPointerHidden(bool hidden) = 0;
};

// The backend for the running display: window flags through Qt, the pointer through an
// override cursor, panels unmapped on X11 (none on other platforms, where a full-screen
// or top-most window is all the desktop allows).
std::unique_ptr<Shell> makeShell();

// A shell that changes nothing: for headless runs and programs without a desktop.
std::unique_ptr<Shell> makeNullShell();

} // namespace velano
