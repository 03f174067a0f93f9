#pragma once

#include "param_file.h"
#include "print_stage.h"
#include "printers.h"

#include <optional>
#include <string>

namespace velano::printhelper {

// The print helper's one job: the booth leaves it in "tmp/param.dat", the helper
// composes the page at print resolution, prints it, advances the counters and writes
// its result code back into the same file.
class PrintHelper {
public:
    explicit PrintHelper(Printers &printers);

    // Folders, job, settings and the print limit; starts decoding the job's pictures.
    // false when the program is to end at once: "config.ini" cannot be read and "7" has
    // been written, or the limit is used up and "11" has been written.
    bool start();

    // Runs the job and writes the result, except when shot 1 is missing: then the file
    // keeps the job's lines (the booth reads status 0 from it).
    void runJob();

private:
    imaging::ComposeRequest composeRequest() const;

    Printers &m_printers;
    imaging::PrintJob m_job;
    imaging::PrintSettings m_settings;
    int m_dpi = 300;
    std::string m_defaultPrinter;
};

} // namespace velano::printhelper
