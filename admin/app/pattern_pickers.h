#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

namespace velano::admin {

// A colour of the overlay pages: its button shows it and opens the colour dialog. The
// value is a Windows colour integer (0x00BBGGRR), as the entry stores it. The named
// control is the holder, so the language file names the caption beside it, as for a field.
class ColourButton final : public QWidget {
    Q_OBJECT
public:
    ColourButton(const char *name, QWidget *parent);
    QPushButton *button() const { return m_button; }

    int colour() const { return m_colour; }
    void setColour(int colour);

signals:
    // The operator chose a colour in the dialog.
    void colourChosen(int colour);

private:
    void choose();

    QPushButton *m_button = nullptr;
    int m_colour = 0;
};

// A font name of the overlay pages: the button shows the name in its font and opens the
// font dialog. Only the family is taken; the size is the page's own "Rozmiar".
class FontButton final : public QWidget {
    Q_OBJECT
public:
    FontButton(const char *name, QWidget *parent);
    QPushButton *button() const { return m_button; }

    QString family() const { return m_family; }
    void setFamily(const QString &family);

signals:
    void familyChosen(const QString &family);

private:
    void choose();

    QPushButton *m_button = nullptr;
    QString m_family;
};

} // namespace velano::admin
