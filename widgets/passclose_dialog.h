#pragma once

#include "password_gate.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTimer;

namespace velano::widgets {

// The operator's keypad (`Tpassclose`): a 168-pixel tool window with a masked entry, a
// 4 x 3 keypad and the default-code hint, shown by the booth to close it and by the admin
// program before its pages. The gate's options pick the copy (texts, time-out, registry
// hive). It is shown without a nested event loop: finished(1) when the code was
// accepted, finished(0) otherwise (wrong code, idle time-out, close box).
class PassCloseDialog final : public QDialog {
    Q_OBJECT
public:
    PassCloseDialog(PasswordGate::Options options, QWidget *parent);

    // Shows the gate; the result arrives through QDialog::finished (the booth).
    void start();
    // Shows the gate and waits for it in a local event loop; 1 when the code was accepted
    // (the admin program, which asks once before any page is shown).
    int run();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void prepare();
    void pressDigit(char digit);
    void pressOk();
    void refreshEntry();

    PasswordGate m_gate;
    QLineEdit *m_entry = nullptr;
    QLabel *m_hint = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace velano::widgets
