#include "print_helper.h"

#include "compose.h"
#include "inifile.h"
#include "log.h"
#include "paths.h"
#include "print_limit.h"
#include "printer_setup.h"
#include "trace_file.h"

#include <filesystem>

namespace velano::printhelper {
namespace fs = std::filesystem;

PrintHelper::PrintHelper(Printers &printers) : m_printers(printers) {}

namespace {

// The booth's "Zła konfiguracja".
constexpr int kConfigurationFault = 7;

} // namespace

bool PrintHelper::start()
{
    ensureFolder(resolvePath("tmp"));
    ensureFolder(resolvePath("arc"));
    // Settings that cannot be read (far too large, a link loop) would print with every
    // default and count nowhere: the booth hears its configuration fault instead.
    try {
        IniFile(resolvePath("config.ini")).document();
    } catch (const std::exception &error) {
        AddLog(std::string("kvDoIt: ") + error.what(), true);
        imaging::writePrintResult(imaging::paramFilePath(), kConfigurationFault);
        return false;
    }
    const std::optional<imaging::PrintJob> job = imaging::readPrintJob(imaging::paramFilePath());
    if (!job)
        AddLog("kvDoIt: " + imaging::paramFilePath() + " cannot be read - nothing to print", true);
    m_job = job.value_or(imaging::PrintJob{});
    m_dpi = imaging::readPrintDpi();
    m_settings = imaging::readPrintSettings();
    // No printer list simply means no default printer here; there is no status for it.
    m_defaultPrinter = m_printers.defaultPrinter();

    if (m_settings.limit.reached()) {
        AddLog("Blokada wydruku - przekroczony linit wydruków", true);
        imaging::writePrintResult(imaging::paramFilePath(), 11);
        return false;
    }
    // The shots and the overlay are decoded while the start timer runs. Whatever goes
    // wrong here is met again, and reported, when the job runs.
    try {
        imaging::prefetchComposition(composeRequest());
    } catch (const std::exception &) {
    }
    return true;
}

imaging::ComposeRequest PrintHelper::composeRequest() const
{
    // Only nine shots travel in the job, so a tenth slot stays empty.
    imaging::ComposeRequest compose =
        imaging::makeComposeRequest(m_job.thumbnail, std::vector<std::string>(m_job.photos.begin(), m_job.photos.end()),
                                    false, false, m_job.printFile, false);
    compose.greyscale = m_job.greyscale; // the guest's black-and-white, line 11
    compose.dpi = m_dpi;
    compose.decimals = imaging::DecimalRule::SystemSeparatorOnly;
    compose.signatureBackground = imaging::Rgb{0, 0, 0};
    return compose;
}

void PrintHelper::runJob()
{
    const std::string &firstShot = m_job.photos.front();
    AddLog("START print", true);
    AddLog(firstShot, true);
    std::error_code error;
    // Nothing to print is a normal end (the booth reads the file as it stands), but the
    // log says why.
    if (firstShot.empty()) {
        AddLog("kvDoIt: no first shot in " + imaging::paramFilePath() + " - nothing printed", true);
        return;
    }
    if (!fs::is_regular_file(firstShot, error)) {
        AddLog("kvDoIt: the first shot is not a file (" +
                   (error ? error.message() : std::string("missing or a folder")) + ") - nothing printed",
               true);
        return;
    }

    m_settings.margins = readPrintMargins(kHelperMarginDefault);

    const imaging::PrintRun run = imaging::composeAndPrint(composeRequest(), m_printers, m_defaultPrinter, m_job.copies,
                                                           m_settings, imaging::PrintCaller::Helper,
                                                           [](const std::string &line) { appendToTraceFile(line); });
    if (run.stage.printerKnown)
        AddLog("** Drukarka status: " + std::to_string(run.stage.state), true);
    AddLog("END print", true);
    ensureFolder(resolvePath("tmp"));
    imaging::PrintAnswer answer;
    answer.code = run.stage.statusCode.value_or(0);
    if (run.stage.printerKnown)
        answer.state = run.stage.state;
    answer.sheets = run.stage.sheetsCounted;
    answer.reprint = run.stage.reprint;
    imaging::writePrintAnswer(imaging::paramFilePath(), answer);
}

} // namespace velano::printhelper
