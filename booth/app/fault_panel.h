#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <filesystem>

namespace velano::booth {

// The skin colours the fault panel borrows, read from the skin's stylesheet so the panel
// looks like the pages it covers.
struct SkinColours {
    QColor top{0x1a, 0x10, 0x40};
    QColor bottom{0x0b, 0x07, 0x20};
    QColor accent{0xff, 0x4f, 0x79};
    QColor gold{0xff, 0xc1, 0x45};
    QColor softInk{255, 255, 255, 184};
};
// The custom properties "--bg-top", "--bg-bottom", "--accent", "--gold" and
// "--ink-soft" of a skin.css; what is missing or unreadable keeps its default.
SkinColours readSkinColours(const std::filesystem::path &skinCss);

// `PanelStart`: the full-window fault screen over the pages. Large type with the fault's
// message, a second line telling the guest what to do, and the booth's mark, on the
// skin's background.
class FaultPanel final : public QWidget {
    Q_OBJECT
public:
    explicit FaultPanel(QWidget *parent = nullptr);

    void setSkin(const SkinColours &colours)
    {
        m_colours = colours;
        update();
    }
    // The operator's font and colour for the message ("kvmessageFontNamee",
    // "kvmessageFontColor"); the size is a lower bound, the panel scales the type with
    // the screen so it reads from a step away.
    void setMessageFont(const QFont &font, const QColor &colour);
    void setTexts(const QString &message, const QString &hint);
    void clear() { setTexts({}, {}); }

    QString text() const { return m_message; }
    QString hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintMark(QPainter &painter, const QRectF &box) const;

    SkinColours m_colours;
    QFont m_font;
    QColor m_ink{Qt::white};
    QString m_message;
    QString m_hint;
};

} // namespace velano::booth
