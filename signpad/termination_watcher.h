#pragma once

#include <QObject>

class QSocketNotifier;

namespace velano::signpad {

// Turns SIGTERM, SIGINT and SIGHUP (a session ending, an operator's kill) into a Qt
// signal on the UI thread, so the pad can save the signature before it ends. One per
// process.
class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

signals:
    void terminationRequested();

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace velano::signpad
