/*
 * Wraps Qt event dispatch so that an exception from any handler is logged instead of ending the
 * program.
 */
#include "booth_application.h"

#include "log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace velano::booth {
namespace {

// Demangles the type name and falls back to the raw name when demangling fails; the buffer comes
// from malloc, hence std::free.
std::string className(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && name ? name.get() : type.name();
}

void logException(const std::string &message, const std::string &type)
{
    AddLog("exprocedure:" + message + ", " + type, true);
}

} // namespace

bool BoothApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        logException(e.what(), className(typeid(e)));
    } catch (...) {
        logException("unknown error", "unknown");
    }
    // Reached only after a caught exception; the event counts as unhandled.
    return false;
}

} // namespace velano::booth
