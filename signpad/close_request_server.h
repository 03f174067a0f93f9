#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace velano::signpad {

// The pad's end of the close request (see close_request.h).
class CloseRequestServer : public QObject {
    Q_OBJECT
public:
    explicit CloseRequestServer(QObject *parent = nullptr);
    ~CloseRequestServer() override;

    // Listens on the socket at path. A socket left behind by a pad that died is replaced;
    // one that a live pad still answers on is not, and listen() fails.
    bool listen(const QString &path);
    QString errorString() const { return m_error; }

    // Tells every requester whether the files were written, and lets them go.
    void answer(bool saved, const QString &reason = {});

signals:
    void closeRequested();

private:
    void accept();
    void readRequest(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    QList<QLocalSocket *> m_waiting;
    QString m_error;
};

} // namespace velano::signpad
