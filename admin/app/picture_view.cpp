/*
 * The widget shows either an image or a message, never both: setting one clears the other and
 * schedules a repaint. Painting first fills the background. It then draws the image fitted and
 * centred, or else the message wrapped in the middle. A grey border is drawn last.
 */
#include "picture_view.h"

#include <QPainter>

namespace velano::admin {

PictureView::PictureView(const QString &name, const QColor &background, QWidget *parent)
    : QWidget(parent), m_background(background)
{
    setObjectName(name);
    setMinimumSize(64, 48);
}

void PictureView::setImage(const QImage &image)
{
    m_image = image;
    m_message.clear();
    update();
}

void PictureView::setMessage(const QString &text)
{
    m_image = QImage();
    m_message = text;
    update();
}

void PictureView::fill(const QColor &colour)
{
    // A 1×1 image is the marker that paintEvent stretches over the whole view.
    QImage blank(1, 1, QImage::Format_RGB32);
    blank.fill(colour);
    setImage(blank);
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (!m_image.isNull()) {
        // The image is fitted whole; for example, a 200×100 image in a 100×100 view becomes
        // 100×50, drawn at y 25.
        QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
        if (m_image.width() == 1 && m_image.height() == 1)
            size = this->size(); // a blank picture covers the view
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    } else if (!m_message.isEmpty()) {
        // The text is white on dark backgrounds and dark grey on light ones, so it stays readable.
        painter.setPen(m_background.lightness() < 128 ? Qt::white : Qt::darkGray);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_message);
    }
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace velano::admin
