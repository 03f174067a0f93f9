/*
 * Serves close requests on a local socket. Each connection that sends the close request line is
 * queued and closeRequested is emitted; answer() later sends every queued requester one reply line
 * and disconnects it.
 */
#include "close_request_server.h"

#include "close_request.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace velano::signpad {

CloseRequestServer::CloseRequestServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CloseRequestServer::accept);
}

CloseRequestServer::~CloseRequestServer()
{
    m_server->close();
}

bool CloseRequestServer::listen(const QString &path)
{
    {
        // Probing first keeps a live pad's socket in place. Only when nobody answers within 200 ms
        // is the path treated as stale and removed, so listen can bind it.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            m_error = QStringLiteral("another pad answers on ") + path;
            return false;
        }
    }
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

void CloseRequestServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_waiting.removeAll(socket);
            socket->deleteLater();
        });
        // The request is also read at once, since it may have arrived before readyRead was
        // connected.
        readRequest(socket);
    }
}

void CloseRequestServer::readRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine())
        return;
    const QByteArray line = socket->readLine().trimmed();
    // Anything but the exact request line drops the connection. A repeated request from the same
    // socket is queued only once, but closeRequested is emitted again.
    if (line + '\n' != QByteArray(kCloseRequest)) {
        socket->disconnectFromServer();
        return;
    }
    if (!m_waiting.contains(socket))
        m_waiting.append(socket);
    emit closeRequested();
}

void CloseRequestServer::answer(bool saved, const QString &reason)
{
    QByteArray reply = saved ? QByteArray(kSavedAnswer) : QByteArray(kFailedAnswer) + ' ' + reason.toUtf8();
    reply.replace('\n', ' ');
    reply += '\n';
    // The loop runs over a copy because disconnecting can run the disconnected handler, which
    // removes the socket from m_waiting.
    const QList<QLocalSocket *> waiting = m_waiting;
    m_waiting.clear();
    for (QLocalSocket *socket : waiting) {
        socket->write(reply);
        socket->waitForBytesWritten(1000);
        socket->disconnectFromServer();
    }
}

} // namespace velano::signpad
