#pragma once

#include <QObject>
#include <QString>

#include <string>

class QLocalSocket;
class QTimer;

namespace velano::signpad {

// The booth's side of the signature pad: starting it on the signature page, asking it to
// save and close when the guest goes on, and ending it on every other page change.

// The pad's program file: "kvsign" in the program folder, the installation whose
// close request it answers.
std::string defaultSignpadProgram();

// The command line as the booth traces it: the quoted program, a blank, and the file
// name of the chosen pattern's thumbnail (selectedFrame may be a whole path).
std::string signpadCommandLine(const std::string &program, const std::string &selectedFrame);

enum class StartResult { Started, AlreadyRunning, Failed };

struct SignpadStart {
    std::string commandLine; // for the trace memo
    StartResult result = StartResult::Failed;
};

// The work of TimerPodpisTimer after it has disabled itself: start the pad, detached and
// without waiting, with the thumbnail's file name, unless a pad of this program runs.
SignpadStart startSignpad(const std::string &program, const std::string &selectedFrame);

// Whether a pad of this program runs (program as for findProcesses).
bool isSignpadRunning(const std::string &program);

// Ends every running pad of this program at once, without saving (the other page
// changes, the time-out, shutdown). True when one was ended.
bool endSignpads(const std::string &program);

enum class CloseOutcome {
    Saved,      // the pad wrote "tmp/podpis.dat" and "tmp/podpis.bmp" and is ending
    SaveFailed, // the pad is ending but could not write the files (detail says why)
    NotRunning, // no pad listens for close requests
    NoAnswer,   // a pad took the request but did not answer in time
};

const char *closeOutcomeName(CloseOutcome outcome);

// The close request for the booth's UI thread: requestClose returns at once and
// finished() follows from the event loop, after the pad has written its files.
class SignpadCloser : public QObject {
    Q_OBJECT
public:
    explicit SignpadCloser(QObject *parent = nullptr);

    // A second request while one is under way is ignored.
    void requestClose(int timeoutMs = 5000);
    bool busy() const { return m_socket != nullptr; }
    // Drives a request under way to its end without an event loop (finished() is
    // emitted before this returns), for the moment the booth must end the pad anyway.
    void waitForFinished(int timeoutMs);

signals:
    void finished(velano::signpad::CloseOutcome outcome, const QString &detail);

private:
    void begin();
    void complete(CloseOutcome outcome, const QString &detail);
    void readAnswer();

    QLocalSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    QByteArray m_answer;
    bool m_begun = false;
};

// The pad as the booth's flow drives it: one object for the three things it does.
class SignpadControl : public QObject {
    Q_OBJECT
public:
    explicit SignpadControl(std::string program = defaultSignpadProgram(), QObject *parent = nullptr);

    // TimerPodpisTimer: start the pad unless one runs.
    SignpadStart start(const std::string &selectedFrame);
    // GoToNextPage from the signature page: ask the pad to save and close.
    void requestClose();
    // Every other page change, the time-out and shutdown: end the pad without saving.
    // A close request still under way is let finish first (at most a couple of seconds),
    // so a signature being saved is neither cut off nor written after this returns.
    bool end();

    const std::string &program() const { return m_program; }

signals:
    void closeFinished(velano::signpad::CloseOutcome outcome, const QString &detail);

private:
    std::string m_program;
    SignpadCloser *m_closer;
};

// The same request, waiting for the answer (tools and tests; not for the booth's UI
// thread). detail receives the pad's reason when saving failed.
CloseOutcome requestCloseAndWait(int timeoutMs = 5000, std::string *detail = nullptr);

} // namespace velano::signpad
