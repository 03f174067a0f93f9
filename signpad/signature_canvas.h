#pragma once

#include "stroke_list.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <filesystem>

namespace velano::signpad {

// The drawing area and the strokes drawn on it. Points are pixel coordinates of the
// area, origin top-left; a pen that leaves the area while down keeps drawing (and
// recording) with coordinates outside it, as a captured pointer does.
class SignatureCanvas {
public:
    // colours are Windows colour integers; the ink follows the pad's pen rules.
    SignatureCanvas(int width, int height, unsigned background, unsigned penColour, double sizepenP);

    void penDown(QPoint point);
    // Returns the part of the area that changed (empty when the pen is up).
    QRect penMove(QPoint point);
    void penUp();
    bool drawing() const { return m_drawing; }

    // Refills the area and starts a fresh list with T;w;h.
    void clear();

    const QImage &image() const { return m_image; }
    const StrokeList &strokes() const { return m_strokes; }
    int penWidth() const { return m_penWidth; }
    QColor inkColour() const { return m_ink; }

    // Writes "podpis.dat" (the records) and "podpis.bmp" (the area, 24-bit) into the
    // folder, creating it when missing; each file is replaced atomically.
    // Throws std::runtime_error when a file cannot be written.
    void save(const std::filesystem::path &folder) const;

private:
    QImage m_image;
    QColor m_background;
    QColor m_ink;
    int m_penWidth = 0;
    StrokeList m_strokes;
    bool m_drawing = false;
    QPoint m_last;
};

} // namespace velano::signpad
