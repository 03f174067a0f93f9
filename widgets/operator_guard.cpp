/*
 * Runs operator-facing code so that any exception, standard or not, ends as a log line naming
 * where it happened plus a modal warning box carrying only the reason; the caller then gets false.
 */
#include "operator_guard.h"

#include "log.h"

#include <QMessageBox>
#include <QWidget>

#include <exception>

namespace velano::widgets {

bool runGuarded(QWidget *parent, const std::string &where, const std::function<void()> &body)
{
    std::string reason;
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown error";
    }
    const std::string line = where + ": " + reason;
    addtolog(line);
    QMessageBox box(QMessageBox::Warning, parent ? parent->window()->windowTitle() : QString(),
                    QString::fromStdString(reason), QMessageBox::Ok, parent);
    box.setObjectName("guardedError");
    box.exec();
    return false;
}

} // namespace velano::widgets
