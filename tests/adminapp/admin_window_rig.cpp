/*
 * Helpers that let the tests drive the settings window: start queues the keypad answer when one is
 * given, then builds and shows the window at 1280 x 800. waitUntil runs the Qt event loop in 20 ms
 * slices until the condition holds or the time runs out, then checks the condition once more, so a
 * late success still counts. pagesShown looks at the top page control.
 */
#include "adminapp/admin_window_rig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>

namespace velano::testing {

void AdminWindowRig::start(const std::string &title, const std::string &code)
{
    if (!code.empty())
        answers.queueCode(code);
    window = std::make_unique<admin::AdminWindow>(title, std::make_unique<RecordingOpener>(opened));
    window->resize(1280, 800);
    window->show();
}

bool AdminWindowRig::waitUntil(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

bool AdminWindowRig::pagesShown() const
{
    return window->pageControl("PageControl1")->isVisible();
}

} // namespace velano::testing
