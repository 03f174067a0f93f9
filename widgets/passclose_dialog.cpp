#include "passclose_dialog.h"

#include "clock.h"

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

namespace velano::widgets {

PassCloseDialog::PassCloseDialog(PasswordGate::Options options, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_gate(std::move(options))
{
    setObjectName("Tpassclose");
    setFixedWidth(168);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_entry = new QLineEdit(this);
    m_entry->setObjectName("Edit1");
    m_entry->setEchoMode(QLineEdit::Password);
    m_entry->setReadOnly(true);
    layout->addWidget(m_entry);

    auto *keys = new QGridLayout();
    keys->setSpacing(2);
    const char *captions[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "BS", "0", "OK"};
    for (int i = 0; i < 12; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setText(captions[i]);
        button->setAutoRaise(true); // flat
        button->setMinimumSize(50, 40);
        keys->addWidget(button, i / 3, i % 3);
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
    layout->addLayout(keys);

    m_hint = new QLabel(this);
    m_hint->setObjectName("Label1");
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet("color: red;");
    layout->addWidget(m_hint);

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    connect(m_timer, &QTimer::timeout, this, [this] {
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

int PassCloseDialog::run()
{
    prepare();
    return exec();
}

void PassCloseDialog::prepare()
{
    m_gate.show();
    QFont font(QString::fromStdString(m_gate.fontName()));
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setFont(font);
    font.setBold(true);
    m_hint->setFont(font);
    m_hint->setText(QString::fromStdString(m_gate.hint()));
    if (m_gate.timerIntervalMs() > 0)
        m_timer->start(m_gate.timerIntervalMs());
    adjustSize();
    if (const QScreen *screen = this->screen())
        move(screen->geometry().center() - rect().center());
}

void PassCloseDialog::pressDigit(char digit)
{
    m_gate.pressDigit(digit);
    if (m_gate.takeTimerRestart())
        m_timer->start();
    refreshEntry();
}

void PassCloseDialog::keyPressEvent(QKeyEvent *event)
{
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
    m_timer->stop();
    const PasswordGate::Outcome outcome = m_gate.ok(clock().now());
    const int result = outcome.accepted ? 1 : 0;
    if (outcome.damagedMessage.empty()) {
        done(result);
        return;
    }
    // The operator reads why the stored code was reset before the gate closes.
    auto *box = new QMessageBox(QMessageBox::Information, windowTitle(),
                                QString::fromStdString(outcome.damagedMessage), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, result] { done(result); });
    box->open();
}

} // namespace velano::widgets
