#pragma once

// A page drawn in millimetres at a given resolution, saved through the imaging codecs.
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <string>

namespace velano::demo {

class Canvas {
public:
    // widthMm x heightMm at dpi; transparent when withAlpha, else white.
    Canvas(double widthMm, double heightMm, int dpi, bool withAlpha);
    // A picture of exactly widthPx x heightPx, measured at 72 dots per inch.
    Canvas(int widthPx, int heightPx, bool withAlpha);
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    QPainter &painter() { return m_painter; }
    // Millimetres to this canvas's pixels.
    double px(double mm) const { return mm * m_dpi / 25.4; }
    QRectF rect(double xMm, double yMm, double wMm, double hMm) const
    {
        return QRectF(px(xMm), px(yMm), px(wMm), px(hMm));
    }
    const QImage &image() const { return m_image; }

    // Makes the rectangle fully transparent (a photo window), rounded by radiusMm and
    // turned clockwise by degrees about its centre.
    void cutWindow(const QRectF &window, double radiusMm, double degrees = 0);

    // Ends painting and writes the picture (PNG keeps the alpha channel).
    void savePng(const std::string &path);
    void saveJpeg(const std::string &path);

private:
    void finish();

    int m_dpi;
    QImage m_image;
    QPainter m_painter;
};

} // namespace velano::demo
