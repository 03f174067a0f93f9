#pragma once

#include "password_gate.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QTimer;

namespace velano::widgets {

// The operator's keypad (`Tpassclose`): a tool window with a masked entry, a 4 x 3 keypad
// and the default-code hint, shown by the booth to close it and by the admin program
// before its pages. The gate's options pick the copy (texts, time-out, registry hive).
// The admin's copy is 168 pixels wide; the booth's is drawn for fingers on its touch
// screen, its keys a 24th of the screen's width (80 pixels on a 1920-pixel screen), so it
// grows past 168 pixels there. It is shown without a nested event loop: finished(1) when
// the code was accepted, finished(0) otherwise (wrong code, idle time-out, close box);
// the booth's copy first shows for a moment why it refused.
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
    void sizeForTouch();
    void showRefusal(const std::string &text);

    std::string m_languageFolder; // the admin copy's texts
    bool m_touch = false;         // the booth's copy
    PasswordGate m_gate;
    bool m_refusing = false; // showing why the code was refused, about to close
    QLineEdit *m_entry = nullptr;
    QGridLayout *m_keys = nullptr;
    QLabel *m_hint = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace velano::widgets
