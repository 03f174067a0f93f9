#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace velano::admin {

// A picture fitted into the widget (whole, proportional, centred) on a plain background,
// or a short text when there is no picture. The live pictures and the result views of
// the camera test pages.
class PictureView final : public QWidget {
    Q_OBJECT
public:
    PictureView(const QString &name, const QColor &background, QWidget *parent);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // Shows the text instead of a picture.
    void setMessage(const QString &text);
    const QString &message() const { return m_message; }
    // A picture of one plain colour (a blank result view).
    void fill(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QImage m_image;
    QString m_message;
};

} // namespace velano::admin
