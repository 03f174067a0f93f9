/*
 * A 30 ms timer, running from construction on, checks the application's active modal window;
 * timers also fire inside modal dialogs' local event loops, so a test's own code can open such
 * windows. Message boxes are recorded by name and text, then answered. The keypad dialog is given
 * the next queued code, first in first out.
 */
#include "widgets/modal_answers.h"

#include "passclose_dialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QToolButton>

namespace velano::testing {

ModalAnswers::ModalAnswers()
{
    m_timer.setInterval(30);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

bool ModalAnswers::sawBox(const std::string &key) const
{
    for (const Box &box : m_boxes)
        if (box.key == key)
            return true;
    return false;
}

void typeCode(QWidget *keypad, const std::string &code)
{
    for (char c : code) {
        // '0' is SpeedButton11 and digits 1 to 9 are SpeedButton1 to 9; SpeedButton12 then acts as
        // OK, so an empty code presses OK alone.
        const int button = c == '0' ? 11 : c - '0';
        keypad->findChild<QToolButton *>(QStringLiteral("SpeedButton%1").arg(button))->click();
    }
    keypad->findChild<QToolButton *>("SpeedButton12")->click();
}

void ModalAnswers::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A modal that is not yet visible is left for a later tick.
    if (!modal || !modal->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        m_boxes.push_back({box->objectName().toStdString(), box->text()});
        // m_yes picks Yes or No; a box that has neither gets Ok.
        QAbstractButton *answer = box->button(m_yes ? QMessageBox::Yes : QMessageBox::No);
        if (!answer)
            answer = box->button(QMessageBox::Ok);
        answer->click();
    } else if (qobject_cast<widgets::PassCloseDialog *>(modal) && !m_codes.empty()) {
        const std::string code = m_codes.front();
        m_codes.erase(m_codes.begin());
        typeCode(modal, code);
    }
}

} // namespace velano::testing
