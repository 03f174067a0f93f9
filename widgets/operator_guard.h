#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

class QWidget;

namespace velano::widgets {

// Runs body where an exception must end in an operator's window: a slot, a button's
// handler, a job's completion. What it throws becomes a log line ("where: what") and a
// warning box over parent with the reason; the window stays. False when body threw.
bool runGuarded(QWidget *parent, const std::string &where, const std::function<void()> &body);

// A slot for connect() that runs slot under runGuarded, with the signal's arguments when
// slot takes them, without when it takes none.
template <typename Slot> auto guardedSlot(QWidget *parent, const char *where, Slot slot)
{
    return [parent, where, slot = std::move(slot)](auto &&...arguments) mutable -> void {
        runGuarded(parent, where, [&] {
            // Qt may form the call with fewer arguments while it matches the signal; only
            // the two forms the slot takes are ever called.
            if constexpr (std::is_invocable_v<Slot &, decltype(arguments)...>)
                slot(std::forward<decltype(arguments)>(arguments)...);
            else if constexpr (std::is_invocable_v<Slot &>)
                slot();
        });
    };
}

} // namespace velano::widgets
