// VelanoAdmin: the operator's settings program.
#include "admin_window.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("VelanoAdmin");
    // The title picks the product; VELANO_ADMIN_TITLE=TomselAdmin configures the
    // sister product's pages (for tests and service work).
    const QString title = qEnvironmentVariable("VELANO_ADMIN_TITLE", "VelanoAdmin");
    velano::admin::AdminWindow window(title.toStdString(), velano::admin::makeDesktopOpener());
    // 1280 x 800 where the screen has room for it with the title bar and the frame; on a
    // 1280 x 800 screen the window is that much lower, so its bottom buttons stay in view.
    constexpr int kFrameAllowance = 48; // a title bar and the frame's edges
    const QRect available = window.screen()->availableGeometry();
    window.resize(std::min(1280, available.width()), std::min(800, available.height() - kFrameAllowance));
    window.show();
    return app.exec();
}
