/*
 * Controls the signpad program from outside. It starts the program detached unless it already
 * runs, ends it by process, and asks it to close over a local socket, where the answer is one
 * line: "saved", or the failed word plus a reason. SignpadCloser does the asking asynchronously
 * and finishes on the answer, an error or a single-shot time-out, whichever comes first.
 * requestCloseAndWait is the blocking form. SignpadControl binds both to one program path.
 */
#include "signpad_client.h"

#include "close_request.h"

#include "paths.h"
#include "processes.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>


namespace velano::signpad {
namespace {

// Parses "saved" / "failed reason" answers.
std::pair<CloseOutcome, QString> outcomeOf(const QByteArray &answer)
{
    // The answer is trimmed first. An exact "saved" means Saved; the failed prefix means
    // SaveFailed with the rest as the reason; anything else is NoAnswer with the line as its
    // detail.
    const QString line = QString::fromUtf8(answer).trimmed();
    if (line == QLatin1String(kSavedAnswer))
        return {CloseOutcome::Saved, {}};
    if (line.startsWith(QLatin1String(kFailedAnswer)))
        return {CloseOutcome::SaveFailed, line.mid(int(std::char_traits<char>::length(kFailedAnswer))).trimmed()};
    return {CloseOutcome::NoAnswer, line};
}

} // namespace

std::string defaultSignpadProgram()
{
    return programFolder() + "kvsign";
}

std::string signpadCommandLine(const std::string &program, const std::string &selectedFrame)
{
    // Only the frame's file name is passed, and the program is quoted. The text is only reported;
    // startSignpad passes the arguments separately.
    return "\"" + program + "\" " + fileNameOf(selectedFrame);
}

SignpadStart startSignpad(const std::string &program, const std::string &selectedFrame)
{
    SignpadStart start;
    start.commandLine = signpadCommandLine(program, selectedFrame);
    // A running pad is not started a second time.
    if (isSignpadRunning(program)) {
        start.result = StartResult::AlreadyRunning;
        return start;
    }
    const bool ok = QProcess::startDetached(QString::fromStdString(program),
                                            {QString::fromStdString(fileNameOf(selectedFrame))});
    start.result = ok ? StartResult::Started : StartResult::Failed;
    return start;
}

bool isSignpadRunning(const std::string &program)
{
    return !findProcesses(program).empty();
}

bool endSignpads(const std::string &program)
{
    return endProcesses(program, std::chrono::seconds(1));
}

const char *closeOutcomeName(CloseOutcome outcome)
{
    switch (outcome) {
    case CloseOutcome::Saved:
        return "saved";
    case CloseOutcome::SaveFailed:
        return "save failed";
    case CloseOutcome::NotRunning:
        return "not running";
    case CloseOutcome::NoAnswer:
        return "no answer";
    }
    return "unknown";
}

SignpadCloser::SignpadCloser(QObject *parent)
    : QObject(parent)
{
}

void SignpadCloser::requestClose(int timeoutMs)
{
    // While a request is pending, further calls are ignored; the single finished signal answers
    // them all.
    if (m_socket)
        return;
    m_answer.clear();
    m_begun = false;
    m_socket = new QLocalSocket(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Whichever of the time-out and the answer comes first wins: complete() clears m_socket, so
    // the later one does nothing.
    connect(m_timer, &QTimer::timeout, this, [this] { complete(CloseOutcome::NoAnswer, QStringLiteral("time-out")); });
    connect(m_socket, &QLocalSocket::connected, this, [this] {
        m_socket->write(kCloseRequest);
        m_socket->flush();
    });
    connect(m_socket, &QLocalSocket::readyRead, this, &SignpadCloser::readAnswer);
    // No server or a refused connection means the pad is not running. A peer that closes may
    // already have answered, so its data is read. Any other error counts as no answer.
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            complete(CloseOutcome::NotRunning, m_socket->errorString());
        else if (error == QLocalSocket::PeerClosedError)
            readAnswer();
        else
            complete(CloseOutcome::NoAnswer, m_socket->errorString());
    });
    // After a disconnect the state is Unconnected, so readAnswer parses whatever has arrived.
    connect(m_socket, &QLocalSocket::disconnected, this, &SignpadCloser::readAnswer);
    m_timer->start(timeoutMs);
    // Connect from the event loop: a missing pad fails inside connectToServer, and the
    // caller is promised its answer later, never before requestClose returns.
    QTimer::singleShot(0, m_socket, [this] { begin(); });
}

void SignpadCloser::begin()
{
    // The guard makes the queued call and waitForFinished connect only once.
    if (!m_socket || m_begun)
        return;
    m_begun = true;
    m_socket->connectToServer(QString::fromStdString(closeRequestSocketPath()));
}

void SignpadCloser::waitForFinished(int timeoutMs)
{
    if (!m_socket)
        return;
    const QDeadlineTimer deadline(timeoutMs);
    begin();
    if (m_socket && m_socket->state() == QLocalSocket::ConnectingState)
        m_socket->waitForConnected(int(deadline.remainingTime()));
    // Each readyRead runs readAnswer, which may complete and clear m_socket and so end the loop.
    // The final complete() is then a no-op, and is the time-out only when nothing finished.
    while (m_socket && !deadline.hasExpired()) {
        if (!m_socket->waitForReadyRead(int(deadline.remainingTime()))) {
            readAnswer(); // the pad may have answered and gone
            break;
        }
    }
    complete(CloseOutcome::NoAnswer, QStringLiteral("time-out"));
}

void SignpadCloser::readAnswer()
{
    if (!m_socket)
        return;
    // Reads accumulate until a newline arrives or the socket is closed.
    m_answer += m_socket->readAll();
    if (m_answer.contains('\n') || m_socket->state() == QLocalSocket::UnconnectedState) {
        if (m_answer.isEmpty())
            complete(CloseOutcome::NoAnswer, QStringLiteral("the pad closed the connection"));
        else {
            const auto [outcome, detail] = outcomeOf(m_answer);
            complete(outcome, detail);
        }
    }
}

void SignpadCloser::complete(CloseOutcome outcome, const QString &detail)
{
    if (!m_socket)
        return;
    QLocalSocket *socket = m_socket;
    // m_socket is cleared before abort, and the socket's signals are disconnected, so nothing
    // re-enters. deleteLater is used because this may run inside the socket's own signal. finished
    // is emitted last, after all state is reset.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
    emit finished(outcome, detail);
}

SignpadControl::SignpadControl(std::string program, QObject *parent)
    : QObject(parent)
    , m_program(std::move(program))
    , m_closer(new SignpadCloser(this))
{
    connect(m_closer, &SignpadCloser::finished, this, &SignpadControl::closeFinished);
}

SignpadStart SignpadControl::start(const std::string &selectedFrame)
{
    return startSignpad(m_program, selectedFrame);
}

void SignpadControl::requestClose()
{
    m_closer->requestClose();
}

bool SignpadControl::end()
{
    // Gives a pending close request up to 2 seconds to answer before the processes are ended;
    // returns at once when none is pending.
    m_closer->waitForFinished(2000);
    return endSignpads(m_program);
}

CloseOutcome requestCloseAndWait(int timeoutMs, std::string *detail)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(closeRequestSocketPath()));
    if (!socket.waitForConnected(timeoutMs))
        return socket.error() == QLocalSocket::SocketTimeoutError ? CloseOutcome::NoAnswer : CloseOutcome::NotRunning;
    socket.write(kCloseRequest);
    socket.flush();
    QByteArray answer;
    // The answer gets its own full timeoutMs, so the whole call can take about twice that.
    QDeadlineTimer deadline(timeoutMs);
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    // Picks up data that arrived along with the last, failed wait, for instance just before the
    // pad closed the connection.
    answer += socket.readAll();
    if (answer.isEmpty())
        return CloseOutcome::NoAnswer;
    const auto [outcome, reason] = outcomeOf(answer);
    if (detail)
        *detail = reason.toStdString();
    return outcome;
}

} // namespace velano::signpad
