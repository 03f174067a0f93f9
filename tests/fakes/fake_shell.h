#pragma once

#include "shell.h"

#include <QWidget>

namespace velano::testing {

// A shell that only records what was asked of it.
class FakeShell final : public Shell {
public:
    void prepareWindow(QWidget &window, ShellWindowKind kind) override
    {
        ++prepared;
        lastKind = kind;
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              (kind == ShellWindowKind::ToolWindow ? Qt::Tool : Qt::Widget));
    }
    void hidePanels() override
    {
        ++hides;
        panelsHidden = true;
    }
    void showPanels() override
    {
        ++shows;
        panelsHidden = false;
    }
    void setPointerHidden(bool hidden) override { pointerHidden = hidden; }

    int prepared = 0;
    ShellWindowKind lastKind = ShellWindowKind::FullScreen;
    int hides = 0;
    int shows = 0;
    bool panelsHidden = false;
    bool pointerHidden = false;
};

} // namespace velano::testing
