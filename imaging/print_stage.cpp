#include "print_stage.h"

#include "clock.h"
#include "codecs.h"
#include "atomic_file.h"
#include "draw.h"
#include "file_replace.h"
#include "log.h"
#include "paths.h"
#include "printer_setup.h"
#include "printer_state.h"
#include "resample.h"
#include "rotate.h"
#include "settings.h"
#include "text.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace velano::imaging {
namespace fs = std::filesystem;

Image layOutSheet(const Image &page, bool cutWidth)
{
    const bool portrait = page.width() < page.height();
    const bool twoStrips = portrait && cutWidth;
    Image layout = Image::rgb(twoStrips ? page.width() * 2 : page.width(), page.height());
    layout.fill(255, 255, 255);
    // Key-coloured pixels of the page are left out, so they stay white.
    copyKeyed(layout, page, 0, 0);
    if (twoStrips)
        copyKeyed(layout, page, page.width(), 0);
    if (portrait)
        layout = turnQuarterCounterClockwise(layout);
    return layout;
}

PrintSettings readPrintSettings()
{
    PrintSettings settings;
    settings.paperName = getfieldbyini("PaperName", "", false, kOptions, true, kSisterProduct);
    settings.copiesShow = isOn(getfieldbyini("Copies_show", "0", false, kOptions, true, kSisterProduct));
    settings.checkJob = isOn(getfieldbyini("check_job", "1", false, kOptions, true, kSisterProduct));
    settings.borderless = isOn(getfieldbyini("print_borderless", "0", false, kOptions, true, kSisterProduct));
    settings.limit = readPrintLimit();
    settings.followJob = isOn(getfieldbyini("print_follow_job", "1", false, kOptions, true, kSisterProduct));
    const int waitSeconds = parseInt(getfieldbyini("print_job_wait", "45", false, kOptions, true, kSisterProduct), 45);
    settings.jobWait = std::chrono::seconds(std::clamp(waitSeconds, 1, 3600));
    return settings;
}

namespace {

std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

// Asks about the job until it ended or stopped, the printer reports a fault (the job
// waits for somebody to mend it: no reason to wait longer), or the wait is over.
struct FollowedJob {
    JobReport report;
    bool printerFault = false;
};
FollowedJob followJob(Printers &printers, const std::string &printer, int jobId, std::chrono::milliseconds wait)
{
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        FollowedJob followed{printers.job(printer, jobId)};
        const JobStage stage = followed.report.stage;
        if (jobEnded(stage) || stage == JobStage::Stopped || stage == JobStage::Unknown)
            return followed;
        followed.printerFault = MapPrinterStatus(PrinterStatus(printers, printer, false)) != 0;
        if (followed.printerFault || std::chrono::steady_clock::now() >= end)
            return followed;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

} // namespace

PrintStageResult PrintStage(const Image &page, const PrintStageRequest &request)
{
    const bool booth = request.caller == PrintCaller::Booth;
    Printers &printers = *request.printers;
    PrintStageResult result;

    // 1. The sheet. A landscape page without a key-coloured pixel is its own sheet: it is
    // neither copied nor encoded again.
    const bool pageIsSheet = request.archivedSheet || (!page.hasAlpha() && page.width() >= page.height() &&
                                                       !containsColour(page, colourToRgb(kKeyColour)));
    Image laidOut = pageIsSheet ? Image() : layOutSheet(toRgb(page), request.cutWidth);
    const Image *sheet = pageIsSheet ? &page : &laidOut;

    // 2.
    if (booth)
        AddLog("Drukarka: " + request.printerName, true);

    // 3. The printer's page in its own pixels, taken sideways when it is tall, as the
    // printer prints it (the printed area is always the wide one). The sheet keeps every
    // pixel: it is enlarged for a printer of a finer resolution, never shrunk (a coarser
    // printer fits it itself). A printer that cannot be opened leaves it as it is
    // (nothing is printed then, but the sheet is still archived).
    int printerWidth = 0, printerHeight = 0;
    if (!request.printerName.empty() &&
        printers.PrinterCaps(request.printerName, printerWidth, printerHeight) == kPrintOk) {
        if (printerHeight > printerWidth)
            std::swap(printerWidth, printerHeight);
        const Size size = ContainSize(sheet->width(), sheet->height(), printerWidth, printerHeight);
        if (size.width > sheet->width() && size.height > sheet->height()) {
            laidOut = resizeLanczos(*sheet, size.width, size.height);
            sheet = &laidOut;
        }
    }

    // 4.
    const std::string jpeg =
        sheet == &page && !request.pageJpeg.empty() ? request.pageJpeg : encodeJpeg(*sheet, kJpegQuality);
    result.layoutPath = request.outputPath.empty() ? ArchiveFileName("print") : request.outputPath;
    if (!request.archivedSheet) {
        ensureFolder(fs::path(result.layoutPath).parent_path());
        replaceFile(result.layoutPath, jpeg);
    }

    // 5.
    if (request.noprint)
        return result;

    // 6.
    if (booth)
        AddLog("Wydruk:" + ArchiveFileName("print"), true);

    // 7. Without "Copies_show" no copy count is asked for and one sheet is counted.
    int copies = request.settings.copiesShow ? request.copies : 0;
    if (request.printerName.empty())
        return result;
    result.printerKnown = true;
    const RgbRaster raster{sheet->width(), sheet->height(), static_cast<int>(sheet->stride()), sheet->data(), &jpeg};
    PrintMargins margins = request.settings.margins;
    margins.borderless = request.settings.borderless;
    result.printResult = printers.PrintImage(raster, request.printerName, request.paperName, copies, margins);
    if (const std::string choice = printers.lastPaperChoice(); !choice.empty())
        AddLog(choice, true);
    if (request.settings.copiesShow)
        copies -= 1;
    result.prints = copies + 1;

    // The job to its end: a sheet is out of the printer only when its job completed.
    std::string jobFault;
    if (result.printResult == kPrintOk && request.trace) {
        const std::string job = "print job " + std::to_string(printers.lastJobId());
        request.trace(job + " accepted by " + request.printerName);
        // A printer that makes no job (the virtual one) has its sheet out when it took it.
        if (printers.lastJobId() == 0)
            request.trace(job + " completed");
    }
    if (result.printResult == kPrintOk && request.settings.followJob && (result.jobId = printers.lastJobId()) > 0) {
        const FollowedJob followed = followJob(printers, request.printerName, result.jobId, request.settings.jobWait);
        const JobReport &job = followed.report;
        result.jobStage = job.stage;
        const std::string said = "Print job " + std::to_string(result.jobId) + " on " + request.printerName + " ";
        const std::string why = (job.reasons.empty() ? std::string() : " (" + joined(job.reasons) + ")") +
                                (job.message.empty() ? std::string() : ": " + job.message);
        if (job.stage == JobStage::Completed) {
            AddLog(said + "completed: " + std::to_string(result.prints) + " sheet(s)", true);
            if (request.trace)
                request.trace("print job " + std::to_string(result.jobId) + " completed");
        } else if (job.stage == JobStage::Unknown)
            AddLog(said + "could not be followed: counted as sent", true);
        else if (jobEnded(job.stage) || job.stage == JobStage::Stopped)
            jobFault = said + jobStageName(job.stage) + why;
        else if (followed.printerFault)
            jobFault = said + jobStageName(job.stage) + ", the printer in fault: not counted" + why;
        else
            jobFault =
                said + "still " + jobStageName(job.stage) + " after " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(request.settings.jobWait).count()) +
                " s: not counted" + why;
        // Nothing of an aborted or stopped job came out, nor of one waiting on a printer in
        // fault (a queue that stopped itself after paper ran out): those would print once
        // the queue runs again, uncounted, so they are cancelled. The sheet may be printed
        // again.
        const bool waitsOnFault = followed.printerFault && !jobEnded(job.stage);
        if (job.stage == JobStage::Aborted || job.stage == JobStage::Stopped || waitsOnFault) {
            const bool cancel = job.stage != JobStage::Aborted;
            const std::string notCancelled = cancel ? printers.cancelJob(request.printerName, result.jobId) : "";
            if (cancel)
                AddLog(said + (notCancelled.empty() ? "cancelled" : "not cancelled: " + notCancelled), true);
            if (notCancelled.empty())
                result.reprint =
                    SheetReprint{result.layoutPath, request.printerName, request.paperName, request.copies};
        }
    }

    // 8.
    result.state = PrinterStatus(printers, request.printerName, request.settings.checkJob);
    if (!jobFault.empty()) {
        AddLog(jobFault, true);
        if (MapPrinterStatus(result.state) == 0)
            result.state |= printer_status::Error;
    }
    if (result.printResult != kPrintOk) {
        AddLog("Print not sent to " + request.printerName + " (" + std::to_string(result.printResult) +
                   "): " + printers.lastError(),
               true);
        // A printer that looks ready still gets a fault word, so the panel names one.
        if (MapPrinterStatus(result.state) == 0)
            result.state |= printer_status::Error;
    }
    result.code = MapPrinterStatus(result.state);

    if (result.code != 0) {
        // 10. A sheet sent to a printer in fault is not counted.
        result.statusCode = 4;
        result.printerWorks = false;
        AddLog("*** Awaria - Drukarki", true);
        return result;
    }

    // 9.
    UsageCounters counters(booth ? UsageCounters::LogHook([](const std::string &line) { AddLog(line, true); })
                                 : UsageCounters::LogHook());
    result.sheetsCounted = result.prints;
    counters.AddSheetsSinceStart(result.prints);
    if (!counters.CountSheets(result.prints))
        result.statusCode = 1;
    if (request.settings.limit.on) {
        const PrintLimitUpdate update = addPrintsToLimit(result.prints, request.settings.limit.limit);
        if (booth)
            AddLog("il" + update.before, true);
        if (update.reached)
            result.statusCode = 11;
    }
    return result;
}

PrintStageResult reprintSheet(const SheetReprint &reprint, Printers &printers, const PrintSettings &settings,
                              PrintCaller caller, std::function<void(const std::string &)> trace)
{
    PrintStageRequest stage;
    stage.printers = &printers;
    stage.printerName = reprint.printer;
    stage.paperName = reprint.paper;
    stage.copies = reprint.copies;
    stage.outputPath = reprint.sheetPath;
    stage.settings = settings;
    stage.caller = caller;
    stage.archivedSheet = true;
    stage.trace = std::move(trace);
    Image sheet;
    try {
        sheet = readJpeg(reprint.sheetPath);
        stage.pageJpeg = readFileBytes(reprint.sheetPath);
    } catch (const std::exception &error) {
        AddLog("Reprint of " + reprint.sheetPath + " impossible: " + error.what(), true);
        PrintStageResult result;
        result.layoutPath = reprint.sheetPath;
        result.printerKnown = true;
        result.state = printer_status::Error;
        result.code = MapPrinterStatus(result.state);
        result.statusCode = 4;
        result.printerWorks = false;
        return result;
    }
    return PrintStage(sheet, stage);
}

PrintRun composeAndPrint(const ComposeRequest &compose, Printers &printers, const std::string &defaultPrinter,
                         int copies, const PrintSettings &settings, PrintCaller caller,
                         std::function<void(const std::string &)> trace)
{
    PrintRun run;
    const ComposeResult page = Compose(compose);
    run.composed = page.composed;
    if (!page.composed || compose.preview)
        return run;
    PrintStageRequest stage;
    stage.printers = &printers;
    stage.printerName = compose.pattern.printerName();
    if (stage.printerName.empty())
        stage.printerName = defaultPrinter;
    stage.paperName = compose.pattern.paperName();
    if (stage.paperName.empty())
        stage.paperName = settings.paperName;
    stage.cutWidth = compose.pattern.cutWidth();
    stage.copies = copies;
    stage.outputPath = compose.outputPath;
    stage.pageJpeg = page.jpeg;
    stage.noprint = compose.noprint;
    stage.settings = settings;
    stage.caller = caller;
    stage.trace = std::move(trace);
    run.stage = PrintStage(page.page, stage);
    return run;
}

} // namespace velano::imaging
