#pragma once

// Text and pictures between the core (UTF-8 std::string, imaging::Image) and Qt.
#include "image.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <string>

namespace velano::admin {

inline QString toQt(const std::string &text)
{
    return QString::fromStdString(text);
}

// A Windows colour integer (0x00BBGGRR).
inline QColor windowsColour(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

inline int windowsColourOf(const QColor &colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// An RGB or RGBA picture as a QImage (copied).
QImage toQImage(const imaging::Image &image);

} // namespace velano::admin
