/*
 * Small holder widgets for a colour and a font name. Each holder carries the object name and holds
 * one push button that fills it. A click opens the Qt colour or font dialog. A confirmed choice
 * updates the shown value and emits a signal, while a cancel changes nothing. The setters only
 * update the display and never emit.
 */
#include "pattern_pickers.h"

#include "pattern_qt.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace velano::admin {

namespace {

// The layout has no margins, so the button fills the holder. This runs in the constructors'
// initialiser lists, before their bodies use m_button.
QPushButton *holdButton(QWidget *holder, const char *name)
{
    holder->setObjectName(name);
    auto *button = new QPushButton(holder);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    return button;
}

} // namespace

ColourButton::ColourButton(const char *name, QWidget *parent) : QWidget(parent), m_button(holdButton(this, name))
{
    m_button->setIconSize(QSize(28, 14));
    connect(m_button, &QPushButton::clicked, this, &ColourButton::choose);
    setColour(0);
}

void ColourButton::setColour(int colour)
{
    m_colour = colour;
    const QColor shown = windowsColour(colour);
    QPixmap swatch(m_button->iconSize());
    swatch.fill(shown);
    // The rectangle is inset by one pixel so that its right and bottom edges stay inside the
    // swatch.
    QPainter(&swatch).drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    m_button->setIcon(swatch);
    // The caption is the colour as upper-case #RRGGBB; for example, 0x0000FF shows "#FF0000".
    m_button->setText(shown.name().toUpper());
}

void ColourButton::choose()
{
    // An invalid colour means the dialog was cancelled.
    const QColor chosen = QColorDialog::getColor(windowsColour(m_colour), this, m_button->text());
    if (!chosen.isValid())
        return;
    setColour(windowsColourOf(chosen));
    emit colourChosen(m_colour);
}

FontButton::FontButton(const char *name, QWidget *parent) : QWidget(parent), m_button(holdButton(this, name))
{
    connect(m_button, &QPushButton::clicked, this, &FontButton::choose);
}

void FontButton::setFamily(const QString &family)
{
    m_family = family;
    m_button->setText(family);
    QFont shown = font();
    shown.setFamily(family); // a family the system lacks is shown in a substitute
    m_button->setFont(shown);
}

void FontButton::choose()
{
    bool ok = false;
    // ok is false on cancel; the dialog starts at the current family, which is also its title.
    const QFont chosen = QFontDialog::getFont(&ok, QFont(m_family), this, m_family);
    if (!ok)
        return;
    setFamily(chosen.family());
    emit familyChosen(m_family);
}

} // namespace velano::admin
