// velano-tool doctor: the installation's checklist for an operator.
#include "tool_command.h"

#include "doctor.h"

#include <QCoreApplication>

#include <iostream>

namespace velano::tool {
namespace {

Registration doctor({"doctor", "doctor   (OK/WARN/FAIL per check with the fix; exit 1 when anything fails)",
                     [](Args &args) {
                         args.finish();
                         // The camera and video layers want an application object; no display.
                         const auto app = coreApplication();
                         bool failed = false;
                         for (const DoctorLine &line : runDoctor()) {
                             std::cout << formatDoctorLine(line);
                             failed = failed || line.level == DoctorLine::Level::Fail;
                         }
                         return failed ? 1 : 0;
                     }});

} // namespace
} // namespace velano::tool
