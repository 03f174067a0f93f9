// VelanoAdmin: the operator's settings program.
#include "admin_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("VelanoAdmin");
    // The title picks the product; VELANO_ADMIN_TITLE=TomselAdmin configures the
    // sister product's pages (for tests and service work).
    const QString title = qEnvironmentVariable("VELANO_ADMIN_TITLE", "VelanoAdmin");
    velano::admin::AdminWindow window(title.toStdString(), velano::admin::makeDesktopOpener());
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
