/*
 * Turns uncaught exceptions into one log line each. PadApplication::notify catches them so the
 * event loop keeps running.
 */
#include "error_handler.h"

#include "log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace velano::signpad {
namespace {

std::string className(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns malloc'd text, which is freed here; when demangling fails the mangled
    // name is used. For example, std::runtime_error("x") logs "exprocedure:x, std::runtime_error".
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void writeLine(const std::string &line)
{
    addtolog(line);
}

} // namespace

std::string exprocedureLine(const std::exception &error)
{
    return "exprocedure:" + std::string(error.what()) + ", " + className(error);
}

void logUnhandled(const std::exception &error)
{
    writeLine(exprocedureLine(error));
}

void logUnhandledUnknown()
{
    writeLine("exprocedure:unknown error, unknown");
}

PadApplication::PadApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool PadApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        logUnhandled(error);
    } catch (...) {
        logUnhandledUnknown();
    }
    // A failing event is reported as not handled, and the loop goes on to the next one.
    return false;
}

} // namespace velano::signpad
