/*
 * Shows a numeric keypad in front of a PasswordGate, which holds the entered digits, the hint, the
 * font and the timer and decides each outcome. start() opens it without blocking and run() blocks;
 * both call prepare first. Keys forward to the gate and the masked field is redrawn from it. OK
 * asks the gate with the current time, then closes with 1 or 0, after a refusal shown for
 * kRefusalShownMs, or after a message box about a reset code.
 */
#include "passclose_dialog.h"

#include "clock.h"
#include "langtext.h"

#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velano::widgets {
namespace {

// Fixed width on the operator's screen; sizeForTouch replaces it in booth mode.
constexpr int kAdminWidth = 168;

// The side of the booth's keys: a 24th of the screen's width (about 1.2 cm on a booth's
// screen), never smaller than the admin's keys.
int touchKeySide(int screenWidth)
{
    // For example, 1920 / 24 gives 80; 1024 / 24 gives 42, raised to 50, as is a width of 0 when
    // no screen is known.
    return std::max(50, screenWidth / 24);
}

} // namespace

PassCloseDialog::PassCloseDialog(PasswordGate::Options options, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_languageFolder(options.languageFolder),
      m_touch(options.copy == PasswordGate::Copy::Booth),
      m_gate(std::move(options))
{
    setObjectName("Tpassclose");
    setFixedWidth(kAdminWidth);
    // A title of its own: the program's name does not fit the keypad's narrow title bar.
    if (!m_touch)
        setWindowTitle(QString::fromStdString(getlangtext(m_languageFolder, "kodtitle", "Kod")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_entry = new QLineEdit(this);
    m_entry->setObjectName("Edit1");
    m_entry->setEchoMode(QLineEdit::Password);
    // The field only mirrors the gate; digits arrive solely through the keys.
    m_entry->setReadOnly(true);
    layout->addWidget(m_entry);

    m_keys = new QGridLayout();
    m_keys->setSpacing(2);
    // Laid out three per row in reading order: i / 3 is the row and i % 3 the column, so "BS" (i =
    // 9) sits at row 3, column 0, and "OK" at row 3, column 2.
    const char *captions[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "BS", "0", "OK"};
    for (int i = 0; i < 12; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setText(captions[i]);
        button->setAutoRaise(!m_touch); // flat on the operator's screen, visible keys for fingers
        button->setMinimumSize(50, 40);
        m_keys->addWidget(button, i / 3, i % 3);
        const QString caption = captions[i];
        connect(button, &QToolButton::clicked, this, [this, caption] {
            if (caption == "BS") {
                m_gate.backspace();
                refreshEntry();
            } else if (caption == "OK") {
                pressOk();
            } else {
                pressDigit(caption.at(0).toLatin1());
            }
        });
    }
    layout->addLayout(m_keys);

    m_hint = new QLabel(this);
    m_hint->setObjectName("Label1");
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet("color: red;");
    layout->addWidget(m_hint);

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The gate decides whether a tick ends the dialog; a timeout closes it with 0.
        if (m_gate.timerFired()) {
            m_timer->stop();
            done(0);
        }
    });
}

void PassCloseDialog::start()
{
    prepare();
    open();
}

// Unlike start(), blocks until the dialog closes and returns the code passed to done().
int PassCloseDialog::run()
{
    prepare();
    return exec();
}

void PassCloseDialog::prepare()
{
    // The gate is told the keypad is shown before its font, hint and interval are read.
    m_gate.show();
    QFont font(QString::fromStdString(m_gate.fontName()));
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setFont(font);
    font.setBold(true);
    m_hint->setFont(font);
    m_hint->setText(QString::fromStdString(m_gate.hint()));
    // After the face is set, so booth sizing keeps that face and only changes its pixel size.
    if (m_touch)
        sizeForTouch();
    if (m_gate.timerIntervalMs() > 0)
        m_timer->start(m_gate.timerIntervalMs());
    // Sized before centring so rect() holds the final size.
    adjustSize();
    if (const QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

void PassCloseDialog::sizeForTouch()
{
    const QScreen *screen = this->screen();
    const int side = touchKeySide(screen ? screen->geometry().width() : 0);
    // With side 80, the gap is 8, fonts are 32 px, the hint 20 px, the field at least 60 px high,
    // and the width 3 × 80 + 4 × 8 = 272: two gaps between keys and two margins.
    const int gap = std::max(2, side / 10);
    m_keys->setSpacing(gap);
    layout()->setContentsMargins(gap, gap, gap, gap);
    layout()->setSpacing(gap);
    for (QToolButton *button : findChildren<QToolButton *>()) {
        button->setFixedSize(side, side);
        QFont font = button->font();
        font.setPixelSize(side * 2 / 5);
        button->setFont(font);
    }
    QFont entryFont = m_entry->font();
    entryFont.setPixelSize(side * 2 / 5);
    m_entry->setFont(entryFont);
    m_entry->setMinimumHeight(side * 3 / 4);
    QFont hintFont = m_hint->font();
    hintFont.setPixelSize(std::max(12, side / 4));
    m_hint->setFont(hintFont);
    setFixedWidth(3 * side + 4 * gap);
}

void PassCloseDialog::pressDigit(char digit)
{
    m_gate.pressDigit(digit);
    // start() without an argument restarts the countdown with its last interval.
    if (m_gate.takeTimerRestart())
        m_timer->start();
    refreshEntry();
}

void PassCloseDialog::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter act as OK; other keys, Escape among them, go to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pressOk();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PassCloseDialog::refreshEntry()
{
    m_entry->setText(QString::fromStdString(m_gate.masked()));
}

void PassCloseDialog::pressOk()
{
    // During a refusal the keys are disabled, yet Enter still reaches here.
    if (m_refusing)
        return;
    // Stopped so a timeout cannot close the dialog with 0 while the answer or a message box is
    // pending.
    m_timer->stop();
    const PasswordGate::Outcome outcome = m_gate.ok(clock().now());
    const int result = outcome.accepted ? 1 : 0;
    if (outcome.damagedMessage.empty()) {
        if (outcome.refusal.empty())
            done(result);
        else
            showRefusal(outcome.refusal);
        return;
    }
    // The operator reads why the stored code was reset before the gate closes.
    auto *box = new QMessageBox(QMessageBox::Information, windowTitle(), QString::fromStdString(outcome.damagedMessage),
                                QMessageBox::Ok, this);
    // The box deletes itself and opens without blocking; the dialog closes with the gate's result
    // only when the box is dismissed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, result] { done(result); });
    box->open();
}

void PassCloseDialog::showRefusal(const std::string &text)
{
    // The keys go dead and the reason stays long enough to be read; then the gate closes.
    m_refusing = true;
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setEnabled(false);
    m_hint->setText(QString::fromStdString(text));
    adjustSize();
    // Tied to this, so the timer does nothing once the dialog is destroyed.
    QTimer::singleShot(PasswordGate::kRefusalShownMs, this, [this] { done(0); });
}

} // namespace velano::widgets
