#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <memory>

namespace velano::assets {

// A transparent picture with an anti-aliased painter on it; save() writes it as an
// 8-bit RGBA PNG below the output root, creating the folders on the way.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();

    QPainter &p() { return *m_painter; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    void save(const QString &root, const QString &relativePath);

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

QFont heavyFont(double pixelSize);
QColor rgb(unsigned hex, int alpha = 255);

// Soft drop shadow: the path drawn blurred-looking by a few widening translucent strokes.
void softShadow(QPainter &p, const QPainterPath &path, QPointF offset, int strength = 60);

void drawActions(const QString &root);
void drawGadgets(const QString &root);
void drawButtons(const QString &root);

} // namespace velano::assets
