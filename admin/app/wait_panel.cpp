/*
 * Shows a busy overlay for one page. begin() counts a job; on the first one it disables the page's
 * enabled direct children and remembers them. end() counts down; at zero it hides the overlay and
 * re-enables those still alive. A resize filter on the page keeps the overlay centred.
 */
#include "wait_panel.h"

#include <QEvent>

namespace velano::admin {

WaitPanel::WaitPanel(QWidget *page) : QLabel(QStringLiteral("Prosze czekac trwa zapis..."), page)
{
    setObjectName("PanelWait");
    setAlignment(Qt::AlignCenter);
    setStyleSheet("background: #fff8d0; color: #403000; border: 1px solid #b0a060; padding: 18px 32px;");
    QFont big = font();
    big.setPointSize(big.pointSize() + 2);
    setFont(big);
    hide();
    page->installEventFilter(this);
}

void WaitPanel::begin()
{
    // Only the first of overlapping jobs disables controls. Controls that were already disabled
    // are not recorded, so end() enables only what the panel disabled.
    if (m_jobs++ == 0)
        for (QWidget *control : parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (control != this && control->isEnabled()) {
                control->setEnabled(false);
                m_held.append(control);
            }
    place();
    show();
    raise();
}

void WaitPanel::end()
{
    // An unmatched end() at zero is ignored, so the count never goes negative.
    if (m_jobs == 0 || --m_jobs > 0)
        return;
    hide();
    for (const QPointer<QWidget> &control : m_held)
        if (control)
            control->setEnabled(true);
    m_held.clear();
}

void WaitPanel::place()
{
    adjustSize();
    const QWidget *page = parentWidget();
    // Centred on the page. For example, a 300×80 panel on an 800×600 page goes to (250, 260).
    move((page->width() - width()) / 2, (page->height() - height()) / 2);
}

bool WaitPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The panel stays centred when the page is resized under it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

} // namespace velano::admin
