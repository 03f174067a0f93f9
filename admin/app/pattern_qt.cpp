/*
 * Copies an imaging::Image into a new QImage one line at a time, since QImage lines are padded to
 * four bytes.
 */
#include "pattern_qt.h"

#include <cstring>

namespace velano::admin {

QImage toQImage(const imaging::Image &image)
{
    QImage out(image.width(), image.height(), image.hasAlpha() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.scanLine(y), image.row(y), image.rowBytes());
    return out;
}

} // namespace velano::admin
