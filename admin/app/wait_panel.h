#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>

namespace velano::admin {

// "Prosze czekac trwa zapis...": shown centred over its page while long work runs, the
// page's controls held still meanwhile (the rest of the window keeps working). Jobs may
// overlap; the panel stays until the last of them ends.
class WaitPanel final : public QLabel {
    Q_OBJECT
public:
    explicit WaitPanel(QWidget *page);

    void begin();
    void end();
    bool busy() const { return m_jobs > 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    int m_jobs = 0;
    QList<QPointer<QWidget>> m_held; // the controls disabled by the panel, enabled again after
};

} // namespace velano::admin
