/*
 * Implements Shell for Linux. Windows get frameless, stay-on-top flags through Qt, and the pointer
 * is hidden with a single application override cursor. Panel hiding is handed to X11Panels, but
 * only when built with XCB and running on the xcb platform. Without a panel object, hidePanels and
 * showPanels do nothing.
 */
#include "shell.h"

#ifdef VELANO_HAVE_XCB
#include "shell_x11_panels.h"
#endif

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace velano {
namespace {

class LinuxShell final : public Shell {
public:
    LinuxShell()
    {
#ifdef VELANO_HAVE_XCB
        // Only on a real X display: offscreen and Wayland sessions have no panels we may touch.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            m_panels = X11Panels::open();
#endif
    }

    ~LinuxShell() override
    {
        // Pops the one override pushed by setPointerHidden, so the application's cursor stack is
        // left as it was found.
        if (m_pointerHidden)
            QGuiApplication::restoreOverrideCursor();
    }

    void prepareWindow(QWidget &window, ShellWindowKind kind) override
    {
        Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        if (kind == ShellWindowKind::ToolWindow)
            flags |= Qt::Tool; // no taskbar entry
        // Replaces all flags at once, so any flags set on the window before this call are lost.
        window.setWindowFlags(flags);
        if (kind == ShellWindowKind::FullScreen)
            window.setWindowState(Qt::WindowFullScreen);
    }

    void hidePanels() override
    {
#ifdef VELANO_HAVE_XCB
        if (m_panels)
            m_panels->hide();
#endif
    }

    void showPanels() override
    {
#ifdef VELANO_HAVE_XCB
        if (m_panels)
            m_panels->show();
#endif
    }

    void setPointerHidden(bool hidden) override
    {
        // Repeated calls with the same value return early, so exactly one override cursor is
        // pushed while hidden and popped when shown again.
        if (hidden == m_pointerHidden)
            return;
        if (hidden)
            QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        else
            QGuiApplication::restoreOverrideCursor();
        m_pointerHidden = hidden;
    }

private:
#ifdef VELANO_HAVE_XCB
    std::unique_ptr<X11Panels> m_panels;
#endif
    bool m_pointerHidden = false;
};

} // namespace

std::unique_ptr<Shell> makeShell()
{
    return std::make_unique<LinuxShell>();
}

} // namespace velano
