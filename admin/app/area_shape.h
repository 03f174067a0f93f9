#pragma once

#include "layout_model.h"

#include <QWidget>

namespace velano::admin {

// One photo area on the design surface (TMyShape): a control whose bounds follow the
// area's turned rectangle, painted in its brush colour with a black outline. The mouse
// selects and drags it through the layout model.
class TMyShape final : public QWidget {
    Q_OBJECT
public:
    TMyShape(LayoutModel &layout, int slot, QWidget *surface);

    int slot() const { return m_slot; }
    // Takes the area's geometry and colour from the model.
    void sync();

signals:
    // The area was selected or moved by the mouse.
    void changed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    LayoutModel &m_layout;
    int m_slot;
};

} // namespace velano::admin
