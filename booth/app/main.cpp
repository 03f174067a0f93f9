// Velano: the booth runtime.
#include "booth_application.h"
#include "booth_window.h"
#include "device_jobs.h"
#include "paths.h"
#include "processes.h"
#include "single_instance.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char **argv)
{
    using namespace velano;
    using namespace velano::booth;

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    BoothApplication app(argc, argv);
    app.setApplicationName("Velano");

    // One booth per installation: the lock, and no other process of this program file.
    SingleInstance instance(programFolder() + "Velano.lock");
    if (!instance.acquired() || !findProcesses(programFilePath()).empty())
        return 0;

    BoothWindow window(makeBoothPlatform(), [](BoothWindow &w) {
        return std::make_unique<DeviceJobs>(
            w, w.processes(), [&w](int code) { w.flow().setStatusCode(code); },
            [&w](const std::string &line) { w.trace(line); });
    });
    // Without a window manager "maximised" means nothing: cover the screen ourselves.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    QTimer::singleShot(0, &window, [&window] { window.startUp(); });
    return app.exec();
}
