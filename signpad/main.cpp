// kvsign: the signature pad the booth opens on the signature page.
#include "close_request.h"
#include "close_request_server.h"
#include "error_handler.h"
#include "pad_startup.h"
#include "termination_watcher.h"

#include "log.h"
#include "shell.h"

#include <QScreen>

using namespace velano;
using namespace velano::signpad;

int main(int argc, char **argv)
{
    PadApplication app(argc, argv);
    app.setApplicationName(QString::fromLatin1(kPadTitle));
    app.setQuitOnLastWindowClosed(false); // the pad ends when it has saved, not before

    try {
        // From here on an ending session or an operator's kill saves the signature: the
        // signal is taken now and acted on once the event loop runs.
        TerminationWatcher termination;
        std::unique_ptr<Shell> shell = makeShell();
        std::vector<std::string> params;
        for (int i = 1; i < argc; ++i)
            params.emplace_back(argv[i]);
        const QSize screen = app.primaryScreen() ? app.primaryScreen()->geometry().size() : QSize(1024, 768);
        std::unique_ptr<PadWindow> window = startPad(*shell, params, {screen.width(), screen.height()});
        if (!window)
            return 0;

        CloseRequestServer closeRequests;
        const QString socketPath = QString::fromStdString(closeRequestSocketPath());
        if (!closeRequests.listen(socketPath))
            addtolog("kvsign: no close requests: " + closeRequests.errorString().toStdString());

        QObject::connect(window.get(), &PadWindow::closed, &app, &QCoreApplication::quit);
        QObject::connect(&closeRequests, &CloseRequestServer::closeRequested, &app, [&] {
            window->close();
            closeRequests.answer(window->saved(), window->saveError());
            app.quit();
        });
        QObject::connect(&termination, &TerminationWatcher::terminationRequested, &app, [&] { window->close(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&] { window->finish(); });

        window->show();
        return app.exec();
    } catch (const std::exception &error) {
        logUnhandled(error);
    } catch (...) {
        logUnhandledUnknown();
    }
    return 1;
}
