// kvDoIt: composes and prints the booth's finished photo in a process of its own, then
// ends. It reads no command line; its job and its answer travel in "tmp/param.dat".
#include "print_helper.h"

#include "log.h"
#include "printer_setup.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

namespace {

// An error inside the job is logged and ends the program at once, leaving
// "tmp/param.dat" as it stands; the booth then finds no answer and shows a print fault.
void logError(const std::exception &error)
{
    velano::AddLog(std::string("kvDoIt: ") + error.what(), true);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        const std::unique_ptr<velano::Printers> printers = velano::makeConfiguredPrinters();
        velano::printhelper::PrintHelper helper(*printers);
        if (!helper.start())
            return 0;
        int exitCode = 0;
        QTimer::singleShot(100, &app, [&] {
            try {
                helper.runJob();
            } catch (const std::exception &error) {
                logError(error);
                exitCode = 1;
            }
            app.quit();
        });
        app.exec();
        return exitCode;
    } catch (const std::exception &error) {
        logError(error);
        return 1;
    }
}
