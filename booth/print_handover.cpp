/*
 * Carries out the booth's printing: a start-up check of the default printer and print limit, a
 * compose-and-print inside the booth, and a hand-over to the kvDoIt helper through the parameter
 * file. PrintHelperRun keeps its process, timer and callback in a State behind a pointer. start
 * writes the job, then either reads the answer at once, when a helper already runs, or launches
 * the helper and arms a single-shot timer. Whichever of process end, failed start or timeout comes
 * first reaches State::done, and only that first call delivers the answer.
 */
#include "print_handover.h"

#include "log.h"
#include "paths.h"
#include "print_limit.h"

#include <QProcess>
#include <QTimer>

namespace velano::booth {

PrinterStartCheck checkPrintingAtStart(Printers &printers)
{
    PrinterStartCheck check;
    check.defaultPrinter = printers.defaultPrinter();
    if (check.defaultPrinter.empty()) {
        check.noDefaultPrinter = true;
        AddLog("Brak drukarki domyslnej", true);
    }
    check.limitReached = printLimitBlocksAtStart();
    return check;
}

imaging::PrintRun printInBooth(Printers &printers, const std::string &defaultPrinter, const imaging::PrintJob &job,
                               const imaging::PrintSettings &settings, std::function<void(const std::string &)> trace)
{
    // The photos are copied into a new vector for the request; greyscale is not among the
    // factory's arguments and is set on the request afterwards.
    imaging::ComposeRequest compose =
        imaging::makeComposeRequest(job.thumbnail, std::vector<std::string>(job.photos.begin(), job.photos.end()),
                                    false, false, job.printFile, true);
    compose.greyscale = job.greyscale;
    return imaging::composeAndPrint(compose, printers, defaultPrinter, job.copies, settings,
                                    imaging::PrintCaller::Booth, std::move(trace));
}

struct PrintHelperRun::State {
    std::string program = programFolder() + "kvDoIt";
    std::chrono::milliseconds waitLimit = std::chrono::minutes(1);
    std::unique_ptr<QProcess> process;
    QTimer timer;
    Finished finished;
    bool waiting = false;

    // The waiting flag lets only the first of the timer, finished and errorOccurred deliver. The
    // callback is moved out and cleared before it is called, so a callback that starts the next
    // print can store its own callback without it being wiped.
    void done()
    {
        if (!waiting)
            return;
        waiting = false;
        timer.stop();
        // The kill in endOverrun emits finished; with the connections to the timer cut, that
        // signal no longer reaches done.
        if (process)
            QObject::disconnect(process.get(), nullptr, &timer, nullptr);
        endOverrun();
        Finished callback = std::move(finished);
        finished = nullptr;
        if (callback)
            callback(imaging::readPrintAnswer(imaging::paramFilePath()));
    }

    // A helper still at work when its time is up is stuck (a file it cannot print, a
    // printer that never answers): left running, it would make every later print read
    // the unchanged file. It is ended, and the log says so.
    void endOverrun()
    {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        // The pid is taken before the kill so the log line can still name it; the wait after the
        // kill is capped at two seconds.
        const auto pid = process->processId();
        process->kill();
        process->waitForFinished(2000);
        AddLog("kvDoIt (pid " + std::to_string(pid) + ") still running after " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waitLimit).count()) + " s: ended",
               true);
    }
};

PrintHelperRun::PrintHelperRun(Processes &processes) : m_processes(processes), m(std::make_unique<State>())
{
    m->timer.setSingleShot(true);
    // The raw State pointer stays valid: the timer is a member of State and dies with it, taking
    // the connection along.
    QObject::connect(&m->timer, &QTimer::timeout, [state = m.get()] { state->done(); });
}

PrintHelperRun::~PrintHelperRun()
{
    // The helper is cut loose rather than killed: its signals are cut off, so nothing calls into
    // the freed State, and deleteLater frees the process once it finishes.
    if (m->process && m->process->state() != QProcess::NotRunning) {
        // Let a running helper finish its print; nobody waits for its answer any more.
        QObject::disconnect(m->process.get(), nullptr, nullptr, nullptr);
        m->process->setParent(nullptr);
        QObject::connect(m->process.get(), &QProcess::finished, m->process.get(), &QObject::deleteLater);
        static_cast<void>(m->process.release()); // deleteLater owns it now
    }
}

void PrintHelperRun::setProgram(const std::string &path)
{
    m->program = path;
}

void PrintHelperRun::setWaitLimit(std::chrono::milliseconds limit)
{
    m->waitLimit = limit;
}

bool PrintHelperRun::waiting() const
{
    return m->waiting;
}

std::string PrintHelperRun::start(const imaging::PrintJob &job, Finished finished)
{
    // The command line is only returned for the trace; the process itself is started without
    // arguments.
    const std::string commandLine = "\"" + m->program + "\" ";
    // The file is written before the running check, because a helper already at work reads this
    // same file.
    imaging::writePrintJob(imaging::paramFilePath(), job);
    m->finished = std::move(finished);
    m->waiting = true;

    const bool ownStillRunning = m->process && m->process->state() != QProcess::NotRunning;
    if (ownStillRunning || m_processes.isRunning(m->program)) {
        // This installation's helper is at work: the file is read at once, as it stands.
        QTimer::singleShot(0, &m->timer, [state = m.get()] { state->done(); });
        return commandLine;
    }

    m->process = std::make_unique<QProcess>();
    m->process->setProgram(QString::fromStdString(m->program));
    m->process->setWorkingDirectory(QString::fromStdString(programFolder()));
    m->process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(m->process.get(), &QProcess::finished, &m->timer, [state = m.get()] { state->done(); });
    QObject::connect(m->process.get(), &QProcess::errorOccurred, &m->timer,
                     [state = m.get()](QProcess::ProcessError error) {
                         // Only a failed start ends the wait here; other errors are left to
                         // finished or the timer.
                         if (error != QProcess::FailedToStart)
                             return;
                         AddLog("kvDoIt not started: " + state->process->errorString().toStdString(), true);
                         state->done();
                     });
    m->timer.start(m->waitLimit);
    m->process->start();
    return commandLine;
}

} // namespace velano::booth
