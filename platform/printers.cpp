/*
 * Translates what the print layers report into the booth's terms and assembles those layers.
 * statusFromIpp folds an IPP printer-state, its reasons and the accepting flag into printer_status
 * bits using kReasonTable, and PrinterStatus adds reachability and queue length on top of a
 * Printers::state result. placeOnPage, coverPage and placeOnPaper compute in points where an image
 * sits on the page. makePrinters builds the layer: CUPS printers or NoPrinters, optionally behind
 * CombinedPrinters, which sends the virtual printer's name to its own backend and every other name
 * to the system.
 */
#include "printers.h"

#include <algorithm>
#include <array>
#include <strings.h>
#include <utility>

namespace velano {
namespace ps = printer_status;

namespace {

// IPP printer-state-reasons keyword (severity suffix dropped) -> state bits.
//
//   paused, moving-to-paused                       Paused          0x1
//   media-jam                                      PaperJam        0x8
//   media-empty, media-needed                      PaperOut + PaperProblem  0x10 | 0x40
//   input-tray-missing                             PaperProblem    0x40
//   output-area-full                               OutputBinFull   0x800
//   toner-low, marker-supply-low                   TonerLow        0x20000
//   toner-empty, marker-supply-empty               NoToner         0x40000
//   cover-open, door-open, interlock-open          DoorOpen        0x400000
//   offline, shutdown, timed-out                   Offline         0x80
//   deactivated                                    NotAvailable    0x1000
//   spool-area-full                                OutOfMemory     0x200000
//   marker-waste-full, fuser-over-temp,
//   fuser-under-temp, opc-life-over,
//   developer-empty, interpreter-resource-unavailable,
//   cups-missing-filter, cups-insecure-filter      Error           0x2
//   any other reason of "-error" severity          Error           0x2
//   anything else ("none", "-low" warnings, CUPS's own
//   progress reasons such as "connecting-to-device")  nothing
//
// printer-state: processing adds Printing (0x400); stopped adds Offline (0x80), as does a
// printer that refuses jobs (printer-is-accepting-jobs false). An unreachable printer is
// Offline by PrinterStatus.
struct ReasonBits {
    // The keyword without its severity suffix, compared exactly and case-sensitively.
    const char *keyword;
    std::uint32_t bits;
};

// The array size must equal the number of rows; adding a row without raising the size does not
// compile.
constexpr std::array<ReasonBits, 25> kReasonTable{{
    {"paused", ps::Paused},
    {"moving-to-paused", ps::Paused},
    {"media-jam", ps::PaperJam},
    {"media-empty", ps::PaperOut | ps::PaperProblem},
    {"media-needed", ps::PaperOut | ps::PaperProblem},
    {"input-tray-missing", ps::PaperProblem},
    {"output-area-full", ps::OutputBinFull},
    {"toner-low", ps::TonerLow},
    {"marker-supply-low", ps::TonerLow},
    {"toner-empty", ps::NoToner},
    {"marker-supply-empty", ps::NoToner},
    {"cover-open", ps::DoorOpen},
    {"door-open", ps::DoorOpen},
    {"interlock-open", ps::DoorOpen},
    {"offline", ps::Offline},
    {"shutdown", ps::Offline},
    {"timed-out", ps::Offline},
    {"deactivated", ps::NotAvailable},
    {"spool-area-full", ps::OutOfMemory},
    {"marker-waste-full", ps::Error},
    {"fuser-over-temp", ps::Error},
    {"fuser-under-temp", ps::Error},
    {"opc-life-over", ps::Error},
    {"developer-empty", ps::Error},
    {"interpreter-resource-unavailable", ps::Error},
}};

// CUPS reports these two without an "-error" suffix, so they are listed here to count as Error.
constexpr std::array<const char *, 2> kCupsErrorReasons{"cups-missing-filter", "cups-insecure-filter"};

bool endsWith(const std::string &text, const std::string &suffix)
{
    // Only strictly longer text can match, so a reason that is nothing but a suffix, such as
    // "-error", keeps its full text and never becomes an empty keyword.
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool equalsNoCase(const std::string &a, const std::string &b)
{
    // Empty text never matches, so a paper missing one of its names cannot be found through that
    // blank name.
    return !a.empty() && a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A printer layer with no printers: what the booth sees without a print system.
class NoPrinters final : public Printers {
public:
    std::vector<std::string> printerNames() override { return {}; }
    std::string defaultPrinter() override { return {}; }
    std::vector<PaperInfo> papers(const std::string &) override { return {}; }
    // Every operation that would touch a printer fails with kPrintCannotOpen; every other query
    // gives an empty answer.
    int PrinterCaps(const std::string &, int &, int &) override { return kPrintCannotOpen; }
    int PrintImage(const RgbRaster &, const std::string &, const std::string &, int, const PrintMargins &) override
    {
        return kPrintCannotOpen;
    }
    PrinterState state(const std::string &) override { return {}; }
    std::string lastError() const override { return "no print system"; }
    std::string lastPaperChoice() const override { return {}; }
    int lastJobId() const override { return 0; }
    JobReport job(const std::string &, int) override { return {}; }
    std::string cancelJob(const std::string &, int) override { return "no print system"; }
};

// The virtual printer in front of the system's printers; it is the default.
class CombinedPrinters final : public Printers {
public:
    CombinedPrinters(std::unique_ptr<Printers> virtualPrinter, std::unique_ptr<Printers> system)
        : m_virtual(std::move(virtualPrinter)), m_system(std::move(system))
    {
    }

    std::vector<std::string> printerNames() override
    {
        // The virtual printer comes first. A system queue with the virtual printer's name is
        // dropped, so that name appears once and still routes to the virtual backend.
        std::vector<std::string> names = m_virtual->printerNames();
        for (std::string &name : m_system->printerNames())
            if (name != kVirtualPrinterName)
                names.push_back(std::move(name));
        return names;
    }
    // The virtual printer is always the default whenever one exists.
    std::string defaultPrinter() override { return m_virtual->defaultPrinter(); }
    std::vector<PaperInfo> papers(const std::string &printer) override { return route(printer).papers(printer); }
    int PrinterCaps(const std::string &printer, int &width, int &height) override
    {
        return route(printer).PrinterCaps(printer, width, height);
    }
    int PrintImage(const RgbRaster &image, const std::string &printer, const std::string &paperName, int copies,
                   const PrintMargins &margins) override
    {
        // Remembers the backend that took the last print, so lastError, lastPaperChoice and
        // lastJobId describe that print; before any print, they answer empty or 0.
        m_lastPrinter = &route(printer);
        return m_lastPrinter->PrintImage(image, printer, paperName, copies, margins);
    }
    PrinterState state(const std::string &printer) override { return route(printer).state(printer); }
    std::string lastError() const override { return m_lastPrinter ? m_lastPrinter->lastError() : std::string(); }
    std::string lastPaperChoice() const override
    {
        return m_lastPrinter ? m_lastPrinter->lastPaperChoice() : std::string();
    }
    int lastJobId() const override { return m_lastPrinter ? m_lastPrinter->lastJobId() : 0; }
    JobReport job(const std::string &printer, int jobId) override { return route(printer).job(printer, jobId); }
    std::string cancelJob(const std::string &printer, int jobId) override
    {
        return route(printer).cancelJob(printer, jobId);
    }

private:
    // Only the exact virtual printer name goes to the virtual backend; every other name, unknown
    // ones included, goes to the system.
    Printers &route(const std::string &printer) { return printer == kVirtualPrinterName ? *m_virtual : *m_system; }

    std::unique_ptr<Printers> m_virtual;
    std::unique_ptr<Printers> m_system;
    Printers *m_lastPrinter = nullptr;
};

} // namespace

std::string suppliesText(const std::vector<PrinterSupply> &supplies)
{
    std::string text;
    for (const PrinterSupply &supply : supplies) {
        if (!text.empty())
            text += ", ";
        text += supply.name.empty() ? supply.type : supply.name;
        // For example, {"Black", 40} followed by an unnamed toner at level -1 gives "Black 40%,
        // toner unknown".
        text += supply.level >= 0 ? " " + std::to_string(supply.level) + "%" : std::string(" unknown");
    }
    return text;
}

std::string suppliesLine(const std::vector<PrinterSupply> &supplies, int mediaLeft)
{
    std::string text = suppliesText(supplies);
    // A negative mediaLeft means unknown and adds nothing; 120 appends "paper 120 left", preceded
    // by a comma when supplies came first.
    if (mediaLeft >= 0)
        text += (text.empty() ? "" : ", ") + std::string("paper ") + std::to_string(mediaLeft) + " left";
    return text;
}

const char *jobStageName(JobStage stage)
{
    // Unknown, and any enumerator not listed, falls through to "unknown".
    switch (stage) {
    case JobStage::Pending:
        return "pending";
    case JobStage::Held:
        return "held";
    case JobStage::Processing:
        return "processing";
    case JobStage::Stopped:
        return "stopped";
    case JobStage::Canceled:
        return "canceled";
    case JobStage::Aborted:
        return "aborted";
    case JobStage::Completed:
        return "completed";
    case JobStage::Unknown:
        break;
    }
    return "unknown";
}

bool jobEnded(JobStage stage)
{
    // Only these three stages are final; Held and Stopped jobs may still go on.
    return stage == JobStage::Canceled || stage == JobStage::Aborted || stage == JobStage::Completed;
}

std::uint32_t statusFromIpp(IppPrinterState state, const std::vector<std::string> &reasons, bool acceptingJobs)
{
    std::uint32_t bits = 0;
    if (state == IppPrinterState::Processing)
        bits |= ps::Printing;
    // A stopped printer and one refusing jobs look the same to the caller: both report Offline.
    if (state == IppPrinterState::Stopped || !acceptingJobs)
        bits |= ps::Offline;

    for (const std::string &reason : reasons) {
        std::string keyword = reason;
        bool errorSeverity = false;
        // Only the first matching suffix is removed: "media-empty-error" becomes "media-empty"
        // with errorSeverity set, while "toner-low-warning" becomes "toner-low" without it.
        for (const char *suffix : {"-report", "-warning", "-error"}) {
            if (endsWith(keyword, suffix)) {
                errorSeverity = std::string(suffix) == "-error";
                keyword.resize(keyword.size() - std::string(suffix).size());
                break;
            }
        }
        const auto known = std::find_if(kReasonTable.begin(), kReasonTable.end(),
                                        [&](const ReasonBits &row) { return keyword == row.keyword; });
        // A known keyword contributes only its table bits, whatever its severity, so
        // "media-empty-error" yields PaperOut | PaperProblem without Error. An unknown "-error"
        // reason or a listed CUPS reason yields Error, and unknown "-warning" or "-report" reasons
        // add nothing.
        if (known != kReasonTable.end())
            bits |= known->bits;
        else if (errorSeverity ||
                 std::find(kCupsErrorReasons.begin(), kCupsErrorReasons.end(), keyword) != kCupsErrorReasons.end())
            bits |= ps::Error;
    }
    return bits;
}

const PaperInfo *findPaper(const std::vector<PaperInfo> &papers, const std::string &name)
{
    if (name.empty())
        return nullptr;
    // Compares case-insensitively against each paper's PWG, PPD and localized names and returns
    // the first paper in list order. The returned pointer points into papers and is valid only
    // while that vector is.
    for (const PaperInfo &paper : papers)
        if (equalsNoCase(paper.pwgName, name) || equalsNoCase(paper.ppdName, name) ||
            equalsNoCase(paper.localizedName, name))
            return &paper;
    return nullptr;
}

PagePlacement placeOnPage(double pageWidthPt, double pageHeightPt, const PrintMargins &margins, int imageWidth,
                          int imageHeight)
{
    PagePlacement place;
    place.pageWidth = pageWidthPt;
    place.pageHeight = pageHeightPt;
    // Margins are given in inches and turned into points by multiplying by 72; negative margins
    // count as zero.
    double left = std::max(0.0, margins.left) * 72.0;
    double top = std::max(0.0, margins.top) * 72.0;
    double areaWidth = pageWidthPt - left - std::max(0.0, margins.right) * 72.0;
    double areaHeight = pageHeightPt - top - std::max(0.0, margins.bottom) * 72.0;
    // Margins that leave no printable area are ignored, and the whole page is used instead.
    if (areaWidth <= 0 || areaHeight <= 0) {
        left = top = 0;
        areaWidth = pageWidthPt;
        areaHeight = pageHeightPt;
    }
    // Without an image size, only the page size is filled in.
    if (imageWidth <= 0 || imageHeight <= 0)
        return place;
    // Fits the image inside the area without changing its aspect ratio, then centres it. For
    // example, a 595 by 842 page with half-inch margins leaves 523 by 770; an 1800 by 1200 image
    // scales by min(0.2906, 0.6417) to 523 by 348.7, placed at x 36 and y about 246.7 from the
    // top.
    const double scale = std::min(areaWidth / imageWidth, areaHeight / imageHeight);
    place.width = imageWidth * scale;
    place.height = imageHeight * scale;
    place.x = left + (areaWidth - place.width) / 2;
    place.y = top + (areaHeight - place.height) / 2;
    return place;
}

PagePlacement coverPage(double pageWidthPt, double pageHeightPt, int imageWidth, int imageHeight)
{
    PagePlacement place;
    place.pageWidth = pageWidthPt;
    place.pageHeight = pageHeightPt;
    if (imageWidth <= 0 || imageHeight <= 0)
        return place;
    // The larger factor fills the whole page and lets the overflow be cut off. For example, 1800
    // by 1200 on a 595 by 842 page scales by 0.7017 to about 1263 by 842, so x is about -334.
    const double scale = std::max(pageWidthPt / imageWidth, pageHeightPt / imageHeight);
    place.width = imageWidth * scale;
    place.height = imageHeight * scale;
    place.x = (pageWidthPt - place.width) / 2;
    place.y = (pageHeightPt - place.height) / 2;
    return place;
}

PagePlacement placeOnPaper(double pageWidthPt, double pageHeightPt, const PrintMargins &margins, bool paperBorderless,
                           int imageWidth, int imageHeight)
{
    // Covering the page needs both the borderless request and a paper that supports borderless
    // printing; otherwise the margins apply.
    if (margins.borderless && paperBorderless)
        return coverPage(pageWidthPt, pageHeightPt, imageWidth, imageHeight);
    return placeOnPage(pageWidthPt, pageHeightPt, margins, imageWidth, imageHeight);
}

std::uint32_t PrinterStatus(Printers &printers, const std::string &printer, bool checkJob)
{
    const PrinterState state = printers.state(printer);
    // An unreachable printer reports Offline alone, whatever else is known about it.
    if (!state.reachable)
        return ps::Offline;
    std::uint32_t status = state.status;
    // When checkJob is set, more than one queued job also counts as Offline.
    if (checkJob && state.queuedJobs > 1)
        status |= ps::Offline;
    return status;
}

std::unique_ptr<Printers> makePrinters(const PrintersConfig &config)
{
    std::unique_ptr<Printers> system = makeCupsPrinters();
    // Without CUPS, a printer layer still exists; it reports no printers and fails every print.
    if (!system)
        system = std::make_unique<NoPrinters>();
    // An empty folder means there is no virtual printer, and the system layer is returned on its
    // own.
    if (config.virtualPrinterFolder.empty())
        return system;
    return std::make_unique<CombinedPrinters>(makeVirtualPrinter(config.virtualPrinterFolder), std::move(system));
}

} // namespace velano
