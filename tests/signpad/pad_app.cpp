/*
 * Creates the test run's one application object once, as the pad's own PadApplication.
 */
#include "pad_app.h"

#include "error_handler.h"

#include <QCoreApplication>

#include <cstdlib>

namespace velano::testing {

void ensurePadApplication()
{
    if (QCoreApplication::instance())
        return;
    // A last argument of 0 keeps any platform already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, because the application keeps argc and argv.
    static int argc = 1;
    static char name[] = "signpad_tests";
    static char *argv[] = {name, nullptr};
    new signpad::PadApplication(argc, argv); // lives until the process ends
}

} // namespace velano::testing
