#pragma once

#include "signing_area.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLocalSocket;
class QTimer;

namespace velano::signpad {

// The booth's side of the signature pad: starting it on the signature page, asking it to
// save and close when the guest goes on, and ending it on every other page change.

// The pad's program file: "kvsign" in the program folder, the installation whose
// close request it answers.
std::string defaultSignpadProgram();

// The command line as the booth traces it: the quoted program, a blank, and the file
// name of the chosen pattern's thumbnail (selectedFrame may be a whole path), then the
// signing area when the page reported one.
std::string signpadCommandLine(const std::string &program, const std::string &selectedFrame,
                               const std::optional<SigningArea> &area = std::nullopt);

enum class StartResult { Started, AlreadyRunning, Failed };

struct SignpadStart {
    std::string commandLine; // for the trace memo
    StartResult result = StartResult::Failed;
};

// The work of TimerPodpisTimer after it has disabled itself: start the pad, detached and
// without waiting, with the thumbnail's file name (and the signing area, when given),
// unless a pad of this program runs.
SignpadStart startSignpad(const std::string &program, const std::string &selectedFrame,
                          const std::optional<SigningArea> &area = std::nullopt);

// Whether a pad of this program runs (program as for findProcesses).
bool isSignpadRunning(const std::string &program);

// Ends every running pad of this program at once, without saving (the other page
// changes, the time-out, shutdown), and waits until they are gone, at most waitMs. True
// when one was ended. It waits: the booth calls it off its UI thread.
bool endSignpads(const std::string &program, int waitMs = 1000);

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

    // A second request while one is under way is ignored. With waitForListener the
    // request also covers a pad that has been started but does not listen yet: it tries
    // again until the pad listens or timeoutMs has passed.
    void requestClose(int timeoutMs = 5000, bool waitForListener = false);
    bool busy() const { return m_socket != nullptr; }
    // Drives a request under way to its end without an event loop (finished() is
    // emitted before this returns): only for the booth's shutdown, which must end the
    // pad before the program ends.
    void waitForFinished(int timeoutMs);

signals:
    void finished(velano::signpad::CloseOutcome outcome, const QString &detail);

private:
    void begin();
    void connectionFailed(const QString &reason);
    void complete(CloseOutcome outcome, const QString &detail);
    void readAnswer();

    QLocalSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    QByteArray m_answer;
    bool m_begun = false;
    bool m_waitForListener = false;
};

// The pad as the booth's flow drives it: one object for the three things it does. None
// of them waits: the process look-ups and the ending run on a worker, the close request
// on the event loop, and the results come back as signals.
class SignpadControl : public QObject {
    Q_OBJECT
public:
    explicit SignpadControl(std::string program = defaultSignpadProgram(), QObject *parent = nullptr);
    ~SignpadControl() override;

    // TimerPodpisTimer: start the pad unless one runs, in the signing area on the screen
    // when the page reported one. A pad still being ended goes first; the start follows
    // once it is gone. A failure is reported by startFailed.
    void start(const std::string &selectedFrame, const std::optional<SigningArea> &area = std::nullopt);
    // GoToNextPage from the signature page: ask the pad to save and close. A pad this
    // object started is waited for until it listens (it may still be starting up when
    // the guest is quick), so the signature is not lost.
    void requestClose();
    // Every other page change, the time-out and shutdown: end the pad without saving. A
    // close request under way is let finish first, so a signature being saved is
    // neither cut off nor written after the pad was ended.
    void end();
    // Whether the pad this object started runs, as far as it knows: started and not
    // ended since. No process look-up (they can take a while on a busy machine); the
    // start itself passes over a pad that runs.
    bool running() const;
    // Runs next once no close request is under way: at once, or when it has finished.
    // What reads the pad's files (the composition) waits for them this way.
    void afterClose(std::function<void()> next);
    // The booth's last act: ends the pad and waits for it (a close under way gets at
    // most closeWaitMs first).
    void endAndWait(int closeWaitMs = 2000);

    bool closing() const { return m_closer->busy(); }
    const std::string &program() const { return m_program; }

signals:
    void closeFinished(velano::signpad::CloseOutcome outcome, const QString &detail);
    void startFailed(const QString &commandLine);
    // A pad was ended (ended: one was running).
    void endFinished(bool ended);

private:
    // The process work, one step at a time and in order, on a worker thread.
    struct Step {
        std::function<bool()> work;
        std::function<void(bool)> done;
        bool ends = false;
    };
    void enqueue(Step step);
    void runNext();
    void enqueueEnd();
    struct PadStart {
        std::string selectedFrame;
        std::optional<SigningArea> area;
    };
    void enqueueStart(const PadStart &start);
    void closeDone();

    std::string m_program;
    SignpadCloser *m_closer;
    QFutureWatcher<bool> *m_worker;
    std::deque<Step> m_steps;
    bool m_stepRunning = false;
    std::optional<PadStart> m_startAfterClose;
    std::vector<std::function<void()>> m_afterClose;
    bool m_endAfterClose = false;
    bool m_padStarted = false;
    bool m_shutDown = false;
};

// The same request, waiting for the answer (tools and tests; not for the booth's UI
// thread). detail receives the pad's reason when saving failed.
CloseOutcome requestCloseAndWait(int timeoutMs = 5000, std::string *detail = nullptr);

} // namespace velano::signpad
