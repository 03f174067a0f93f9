// velano-tool doctor: the installation's checklist for an operator.
#include "tool_command.h"

#include "doctor.h"

#include <QCoreApplication>

#include <iostream>
#include <memory>

namespace velano::tool {
namespace {

Registration doctor({"doctor", "doctor   (OK/WARN/FAIL per check with the fix; exit 1 when anything fails)",
                     [](Args &args) {
                         args.finish();
                         // The camera and video layers want an event loop object; no display.
                         std::unique_ptr<QCoreApplication> app;
                         if (!QCoreApplication::instance()) {
                             static int argc = 1;
                             static char name[] = "velano-tool";
                             static char *argv[] = {name, nullptr};
                             app = std::make_unique<QCoreApplication>(argc, argv);
                         }
                         bool failed = false;
                         for (const DoctorLine &line : runDoctor()) {
                             std::cout << formatDoctorLine(line);
                             failed = failed || line.level == DoctorLine::Level::Fail;
                         }
                         return failed ? 1 : 0;
                     }});

} // namespace
} // namespace velano::tool
