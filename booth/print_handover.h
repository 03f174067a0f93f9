#pragma once

#include "param_file.h"
#include "print_stage.h"
#include "printers.h"
#include "processes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velano::booth {

// The booth's side of printing, for its print timer (TimerDrukTimer), its hidden print
// button (printbtClick) and its start-up. The booth's flow decides; these do the work.

// Start-up: the default printer (the first printer when none is marked) and the print
// limit. With no printer at all the booth shows status 14 and logs
// "Brak drukarki domyslnej"; a used-up limit gives status 11 and its log line.
struct PrinterStartCheck {
    std::string defaultPrinter;
    bool noDefaultPrinter = false; // status 14
    bool limitReached = false;     // status 11
};
PrinterStartCheck checkPrintingAtStart(Printers &printers);

// Printing inside the booth ("print_exe" other than "1", and the hidden print button):
// composition at print resolution, then the print stage with the booth's log lines.
// CPU-heavy: the booth runs it off its UI thread.
// trace hears when the job was accepted and when it completed.
imaging::PrintRun printInBooth(Printers &printers, const std::string &defaultPrinter, const imaging::PrintJob &job,
                               const imaging::PrintSettings &settings,
                               std::function<void(const std::string &)> trace = {});

// Hands a print to the print helper: writes "tmp/param.dat", starts "kvDoIt" from the
// program folder unless this installation's helper (that executable file) already runs,
// and reports the helper's answer (its status code, the printer's state word and the
// sheets it counted) when the helper ends or the wait limit (a minute) has passed. A
// helper of another installation (another folder) is none of this booth's business. The
// wait is asynchronous: the Qt event loop of the calling thread keeps running and
// `finished` is called on it. A helper still running at the limit is ended and logged.
class PrintHelperRun {
public:
    using Finished = std::function<void(const imaging::PrintAnswer &answer)>;

    // processes: where the booth looks for a helper already at work.
    explicit PrintHelperRun(Processes &processes);
    ~PrintHelperRun();
    PrintHelperRun(const PrintHelperRun &) = delete;
    PrintHelperRun &operator=(const PrintHelperRun &) = delete;

    // The helper program; the program folder's "kvDoIt" unless set.
    void setProgram(const std::string &path);
    void setWaitLimit(std::chrono::milliseconds limit);

    // Returns the command line, for the booth's trace memo.
    std::string start(const imaging::PrintJob &job, Finished finished);
    bool waiting() const;

private:
    Processes &m_processes;
    struct State;
    std::unique_ptr<State> m;
};

} // namespace velano::booth
