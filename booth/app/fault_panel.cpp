/*
 * Reads the skin's colours from its stylesheet and paints the full-window fault screen from them.
 * The panel's look rests on state the setters fill: setSkin's colours, setMessageFont's font and
 * ink, and setTexts' message and hint, each followed by update() so the next paintEvent redraws.
 * paintEvent stacks its parts top to bottom from one size unit: background, mark, message, accent
 * rule, hint. The rule and hint are placed below wherever the wrapped message actually ends.
 */
#include "fault_panel.h"

#include <QFile>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace velano::booth {

SkinColours readSkinColours(const std::filesystem::path &skinCss)
{
    SkinColours colours;
    QFile file(QString::fromStdString(skinCss.string()));
    // An unreadable or missing file returns the defaults untouched.
    if (!file.open(QIODevice::ReadOnly))
        return colours;
    const QString css = QString::fromUtf8(file.readAll());
    // Only the first "--name: value;" match counts. The value is parsed as rgb()/rgba(), with the
    // alpha clamped to 0..1, or else by QColor::fromString for names and hex. For example,
    // "--accent: rgba(255, 79, 121, 0.5);" gives 255,79,121 at half alpha. An invalid result keeps
    // the default.
    const auto take = [&css](const char *name, QColor &into) {
        const QRegularExpression re(QString("--%1\\s*:\\s*([^;]+);").arg(name));
        const QRegularExpressionMatch m = re.match(css);
        if (!m.hasMatch())
            return;
        const QString value = m.captured(1).trimmed();
        const QRegularExpression rgba("rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*([\\d.]+))?\\s*\\)");
        const QRegularExpressionMatch c = rgba.match(value);
        QColor colour;
        if (c.hasMatch()) {
            colour = QColor(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt());
            if (!c.captured(4).isEmpty())
                colour.setAlphaF(std::clamp(c.captured(4).toFloat(), 0.0f, 1.0f));
        } else {
            colour = QColor::fromString(value);
        }
        if (colour.isValid())
            into = colour;
    };
    take("bg-top", colours.top);
    take("bg-bottom", colours.bottom);
    take("accent", colours.accent);
    take("gold", colours.gold);
    take("ink-soft", colours.softInk);
    return colours;
}

FaultPanel::FaultPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName("PanelStart");
    // paintEvent fills the whole rect with the gradient first, so Qt need not clear the background
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FaultPanel::setMessageFont(const QFont &font, const QColor &colour)
{
    m_font = font;
    m_ink = colour;
    update();
}

void FaultPanel::setTexts(const QString &message, const QString &hint)
{
    // Identical texts skip the repaint.
    if (message == m_message && hint == m_hint)
        return;
    m_message = message;
    m_hint = hint;
    update();
}

void FaultPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();
    // The gradient is centred at the top middle, with a radius of 0.9 of the longer side. From 70%
    // outward it is plain bottom colour.
    QRadialGradient sky(QPointF(all.width() / 2, 0), std::max(all.width(), all.height()) * 0.9);
    sky.setColorAt(0, m_colours.top);
    sky.setColorAt(0.7, m_colours.bottom);
    sky.setColorAt(1, m_colours.bottom);
    p.fillRect(all, sky);
    // Without a message only the background is painted: no mark, rule or hint.
    if (m_message.isEmpty())
        return;

    // Type scales with the shorter screen side, never below the operator's size.
    const double unit = std::min(all.width(), all.height()) / 100.0;
    const double margin = 6 * unit;
    const double textWidth = all.width() - 2 * margin;

    const QRectF mark(all.center().x() - 9 * unit, all.height() * 0.22, 18 * unit, 18 * unit);
    paintMark(p, mark);

    QFont message = m_font;
    message.setBold(true);
    message.setPixelSize(std::max(static_cast<int>(7 * unit), QFontMetrics(m_font).height()));
    p.setFont(message);
    p.setPen(m_ink);
    const QRectF messageBox(margin, mark.bottom() + 5 * unit, textWidth, all.height() * 0.3);
    // The wrapped text's real bounds, not the 30%-high box, decide where the rule goes. A one-line
    // message pulls the rule and hint up under it.
    const QRectF used = p.boundingRect(messageBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_message);
    p.drawText(messageBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_message);

    // An accent rule between the message and what to do.
    const double ruleY = used.bottom() + 3 * unit;
    QLinearGradient rule(all.center().x() - 12 * unit, 0, all.center().x() + 12 * unit, 0);
    rule.setColorAt(0, m_colours.gold);
    rule.setColorAt(1, m_colours.accent);
    p.setPen(Qt::NoPen);
    p.setBrush(rule);
    p.drawRoundedRect(QRectF(all.center().x() - 12 * unit, ruleY, 24 * unit, 0.8 * unit), 0.4 * unit, 0.4 * unit);

    QFont hint = m_font;
    hint.setBold(false);
    // The hint has no lower bound from the operator's font, unlike the message.
    hint.setPixelSize(static_cast<int>(4 * unit));
    p.setFont(hint);
    p.setPen(m_colours.softInk);
    // The hint's box runs from 3 units below the rule to the panel's bottom.
    p.drawText(QRectF(margin, ruleY + 3 * unit, textWidth, all.bottom() - ruleY - 3 * unit),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_hint);
}

// The booth's mark: a camera lens in the skin's gold-to-coral disc.
void FaultPanel::paintMark(QPainter &p, const QRectF &box) const
{
    // The mark is layered: a gold-to-accent disc, a ring in the bottom colour at 0.6 of the
    // radius, a lighter lens at 0.42, and a white highlight up and left.
    QLinearGradient disc(box.topLeft(), box.bottomRight());
    disc.setColorAt(0, m_colours.gold);
    disc.setColorAt(1, m_colours.accent);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(box);
    const QPointF c = box.center();
    const double r = box.width() / 2;
    p.setBrush(m_colours.bottom);
    p.drawEllipse(c, 0.6 * r, 0.6 * r);
    QRadialGradient glass(c, 0.42 * r);
    glass.setColorAt(0, m_colours.top.lighter(220));
    glass.setColorAt(1, m_colours.top);
    p.setBrush(glass);
    p.drawEllipse(c, 0.42 * r, 0.42 * r);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(c + QPointF(-0.16 * r, -0.16 * r), 0.09 * r, 0.09 * r);
}

} // namespace velano::booth
