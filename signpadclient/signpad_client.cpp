/*
 * Drives the signature pad from the booth: finds, starts and ends its processes, and sends it the
 * close request over a local socket. SignpadCloser holds one request at a time, and its socket and
 * timer live only until complete() emits finished(). SignpadControl runs process work as Steps,
 * one at a time and in order on a worker thread. It holds back an end or a start asked for during
 * a close until closeDone(). endAndWait is the blocking path for shutdown; requestCloseAndWait is
 * a standalone blocking request that shares only the answer parsing.
 */
#include "signpad_client.h"

#include "close_request.h"

#include "paths.h"
#include "text.h"
#include "processes.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTimer>
#include <QtConcurrent>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace velano::signpad {
namespace {

// Parses "saved" / "failed reason" answers.
std::pair<CloseOutcome, QString> outcomeOf(const QByteArray &answer)
{
    const QString line = QString::fromUtf8(answer).trimmed();
    // Trimming drops the line end, so "saved\n" matches. "failed disk full\n" gives SaveFailed
    // with "disk full", and any other text gives NoAnswer with that text as detail.
    if (line == QLatin1String(kSavedAnswer))
        return {CloseOutcome::Saved, {}};
    if (line.startsWith(QLatin1String(kFailedAnswer)))
        return {CloseOutcome::SaveFailed, line.mid(int(std::char_traits<char>::length(kFailedAnswer))).trimmed()};
    return {CloseOutcome::NoAnswer, line};
}

// Starts a program without waiting for it. posix_spawn copies none of the booth's
// memory maps (a fork of the booth, with its browser engine, holds every other thread
// of the booth for a long moment); a thread of its own reaps the program when it ends.
bool spawnDetached(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must name the program file; the child gets the
    // booth's environment.
    if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    // The reaper only collects the exit status so no zombie stays; the status is discarded.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// How often a request for a pad that does not listen yet tries again.
constexpr int kListenRetryMs = 100;

} // namespace

std::string defaultSignpadProgram()
{
    return programFolder() + "kvsign";
}

std::string signpadCommandLine(const std::string &program, const std::string &selectedFrame,
                               const std::optional<SigningArea> &area)
{
    // The quotes exist only in this traced text; the spawned argv carries the program and the
    // thumbnail name unquoted.
    return "\"" + program + "\" " + fileNameOf(selectedFrame) + (area ? " " + areaArgument(*area) : "");
}

SignpadStart startSignpad(const std::string &program, const std::string &selectedFrame,
                          const std::optional<SigningArea> &area)
{
    SignpadStart start;
    // The command line is filled in on every path, including AlreadyRunning and Failed, for the
    // trace.
    start.commandLine = signpadCommandLine(program, selectedFrame, area);
    if (isSignpadRunning(program)) {
        start.result = StartResult::AlreadyRunning;
        return start;
    }
    std::vector<std::string> argv{program, fileNameOf(selectedFrame)};
    if (area)
        argv.push_back(areaArgument(*area));
    start.result = spawnDetached(argv) ? StartResult::Started : StartResult::Failed;
    return start;
}

bool isSignpadRunning(const std::string &program)
{
    return !findProcesses(program).empty();
}

bool endSignpads(const std::string &program, int waitMs)
{
    return endProcesses(program, std::chrono::milliseconds(waitMs));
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
    // Reached only for a value outside the enumerators.
    return "unknown";
}

SignpadCloser::SignpadCloser(QObject *parent) : QObject(parent) {}

void SignpadCloser::requestClose(int timeoutMs, bool waitForListener)
{
    // Returning here leaves the running request's timeout and waitForListener unchanged.
    if (m_socket)
        return;
    m_answer.clear();
    m_begun = false;
    m_waitForListener = waitForListener;
    m_socket = new QLocalSocket(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // The timer bounds the whole request, including every connect retry made with waitForListener.
    connect(m_timer, &QTimer::timeout, this, [this] { complete(CloseOutcome::NoAnswer, QStringLiteral("time-out")); });
    connect(m_socket, &QLocalSocket::connected, this, [this] {
        m_socket->write(kCloseRequest);
        m_socket->flush();
    });
    connect(m_socket, &QLocalSocket::readyRead, this, &SignpadCloser::readAnswer);
    // A missing or refusing server means no listener. A peer that closed may still have left an
    // answer to read, and any other error ends the request as NoAnswer.
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            connectionFailed(m_socket->errorString());
        else if (error == QLocalSocket::PeerClosedError)
            readAnswer();
        else
            complete(CloseOutcome::NoAnswer, m_socket->errorString());
    });
    connect(m_socket, &QLocalSocket::disconnected, this, &SignpadCloser::readAnswer);
    m_timer->start(timeoutMs);
    // Connect from the event loop: a missing pad fails inside connectToServer, and the
    // caller is promised its answer later, never before requestClose returns.
    QTimer::singleShot(0, m_socket, [this] { begin(); });
}

void SignpadCloser::begin()
{
    // m_begun stops a second connect when waitForFinished calls begin before the queued call runs.
    if (!m_socket || m_begun)
        return;
    m_begun = true;
    m_socket->connectToServer(QString::fromStdString(closeRequestSocketPath()));
}

// Nobody listens: the pad is not there, or (waitForListener) not listening yet, in which
// case the request tries again until its time is up.
void SignpadCloser::connectionFailed(const QString &reason)
{
    if (!m_waitForListener) {
        complete(CloseOutcome::NotRunning, reason);
        return;
    }
    // abort returns the socket to the unconnected state so it can connect again; clearing m_begun
    // lets the retried begin() through.
    m_socket->abort();
    m_begun = false;
    QTimer::singleShot(kListenRetryMs, m_socket, [this] { begin(); });
}

void SignpadCloser::waitForFinished(int timeoutMs)
{
    if (!m_socket)
        return;
    const QDeadlineTimer deadline(timeoutMs);
    begin();
    // A missing server fails inside begin itself, which leaves the socket unconnected, so this
    // wait is skipped.
    if (m_socket && m_socket->state() == QLocalSocket::ConnectingState)
        m_socket->waitForConnected(int(deadline.remainingTime()));
    while (m_socket && !deadline.hasExpired()) {
        // waitForReadyRead emits readyRead, so readAnswer may complete and clear m_socket, ending
        // the loop.
        if (!m_socket->waitForReadyRead(int(deadline.remainingTime()))) {
            readAnswer(); // the pad may have answered and gone
            break;
        }
    }
    // When an answer already completed, m_socket is null and this call does nothing.
    complete(CloseOutcome::NoAnswer, QStringLiteral("time-out"));
}

void SignpadCloser::readAnswer()
{
    if (!m_socket)
        return;
    m_answer += m_socket->readAll();
    // An answer counts as whole at its newline or once the pad has gone. A bare "saved" followed
    // by a disconnect is still parsed.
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
    // m_socket is cleared first, so a second call from the several handlers that reach here
    // returns at once.
    if (!m_socket)
        return;
    QLocalSocket *socket = m_socket;
    m_socket = nullptr;
    // Disconnecting before abort keeps abort's own signals from re-entering readAnswer or the
    // error handler.
    socket->disconnect(this);
    socket->abort();
    // The socket is deleted later because this may run inside one of its own signal emissions.
    socket->deleteLater();
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
    // A pad that never listened within the time is as good as not running.
    if (outcome == CloseOutcome::NoAnswer && m_waitForListener && !m_begun)
        outcome = CloseOutcome::NotRunning;
    // Emitted after all state is cleared, so a slot may start a new request at once.
    emit finished(outcome, detail);
}

SignpadControl::SignpadControl(std::string program, QObject *parent)
    : QObject(parent),
      m_program(std::move(program)),
      m_closer(new SignpadCloser(this)),
      m_worker(new QFutureWatcher<bool>(this))
{
    connect(m_closer, &SignpadCloser::finished, this, [this](CloseOutcome outcome, const QString &detail) {
        // closeFinished is emitted before closeDone queues a deferred end or start.
        emit closeFinished(outcome, detail);
        closeDone();
    });
    connect(m_worker, &QFutureWatcher<bool>::finished, this, [this] {
        if (m_steps.empty())
            return; // dropped by endAndWait
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        // m_stepRunning is cleared before done, so a step that done enqueues is run by runNext
        // instead of waiting.
        m_stepRunning = false;
        step.done(m_worker->result());
        runNext();
    });
}

SignpadControl::~SignpadControl()
{
    // Waits for a step still on the worker thread so no process work outlives the object.
    m_worker->waitForFinished();
}

void SignpadControl::start(const std::string &selectedFrame, const std::optional<SigningArea> &area)
{
    // A deferred start still counts as started, so requestClose waits for it to listen.
    m_padStarted = true;
    // During a close whose end is held back, only the latest start is kept; closeDone queues it
    // after that end.
    if (m_endAfterClose)
        m_startAfterClose = PadStart{selectedFrame, area};
    else
        enqueueStart({selectedFrame, area});
}

void SignpadControl::enqueueStart(const PadStart &start)
{
    // The shared result is written on the worker and read by done on the UI thread after the step
    // finishes; AlreadyRunning counts as success.
    auto result = std::make_shared<SignpadStart>();
    enqueue({[result, program = m_program, start] {
                 *result = startSignpad(program, start.selectedFrame, start.area);
                 return result->result != StartResult::Failed;
             },
             [this, result](bool ok) {
                 if (!ok)
                     emit startFailed(QString::fromStdString(result->commandLine));
             }});
}

void SignpadControl::requestClose()
{
    // A pad this object started gets 8000 ms and connect retries; any other pad gets one attempt
    // within 5000 ms.
    m_closer->requestClose(m_padStarted ? 8000 : 5000, m_padStarted);
}

void SignpadControl::end()
{
    m_padStarted = false;
    // An end cancels a start that was held back for a close.
    m_startAfterClose.reset();
    if (m_closer->busy())
        m_endAfterClose = true;
    else
        enqueueEnd();
}

void SignpadControl::enqueueEnd()
{
    // An end already waiting covers this one: nothing can start between the two.
    if (!m_steps.empty() && m_steps.back().ends)
        return;
    enqueue({[program = m_program] { return endSignpads(program); }, [this](bool ended) { emit endFinished(ended); },
             true});
}

bool SignpadControl::running() const
{
    return m_padStarted;
}

void SignpadControl::afterClose(std::function<void()> next)
{
    if (m_closer->busy())
        m_afterClose.push_back(std::move(next));
    else
        next();
}

void SignpadControl::closeDone()
{
    // After endAndWait, a close finishing during its wait queues nothing.
    if (m_shutDown)
        return;
    // Each flag is cleared before its action, and the end is queued before the start, so the old
    // pad is gone before the new one starts.
    if (std::exchange(m_endAfterClose, false))
        enqueueEnd();
    if (auto frame = std::exchange(m_startAfterClose, std::nullopt))
        enqueueStart(*frame);
    // Callbacks are taken out before they run; any that call afterClose during a new close land in
    // a fresh list.
    for (auto &next : std::exchange(m_afterClose, {}))
        next();
}

void SignpadControl::enqueue(Step step)
{
    m_steps.push_back(std::move(step));
    runNext();
}

void SignpadControl::runNext()
{
    if (m_stepRunning || m_steps.empty())
        return;
    m_stepRunning = true;
    // The step stays at the front of m_steps until the watcher's finished handler pops it.
    m_worker->setFuture(QtConcurrent::run(m_steps.front().work));
}

void SignpadControl::endAndWait(int closeWaitMs)
{
    // Clears everything held back, then waits for the close and the running step, and drops the
    // queued steps unrun. The ending then happens here, blocking up to endSignpads' default wait;
    // a late worker finish finds m_steps empty.
    m_shutDown = true;
    m_padStarted = false;
    m_startAfterClose.reset();
    m_endAfterClose = false;
    m_afterClose.clear();
    m_closer->waitForFinished(closeWaitMs);
    m_worker->waitForFinished();
    m_steps.clear();
    m_stepRunning = false;
    endSignpads(m_program);
}

CloseOutcome requestCloseAndWait(int timeoutMs, std::string *detail)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(closeRequestSocketPath()));
    // Only a connect time-out counts as NoAnswer; every other connect failure means no pad
    // listens.
    if (!socket.waitForConnected(timeoutMs))
        return socket.error() == QLocalSocket::SocketTimeoutError ? CloseOutcome::NoAnswer : CloseOutcome::NotRunning;
    socket.write(kCloseRequest);
    socket.flush();
    QByteArray answer;
    // The answer gets its own timeoutMs after the connect, so the call can take up to about twice
    // timeoutMs.
    QDeadlineTimer deadline(timeoutMs);
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        // A false return means time-out or a closed peer. The readAll after the loop picks up
        // anything left either way.
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    if (answer.isEmpty())
        return CloseOutcome::NoAnswer;
    const auto [outcome, reason] = outcomeOf(answer);
    // detail is written only when an answer arrived.
    if (detail)
        *detail = reason.toStdString();
    return outcome;
}

} // namespace velano::signpad
