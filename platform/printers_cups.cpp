// Printers through libcups: CUPS queues by name, or IPP printers by "ipp://" / "ipps://"
// address without any queue. Every call opens what it needs and closes it again, so a
// printer switched off and on between two guests is simply asked again.
#include "pdf_sheet.h"
#include "printers.h"
#include "printers_paper.h"

#include <cups/cups.h>
#include <cups/ipp.h>
#include <cups/pwg.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <strings.h>

namespace velano {
namespace {

// Passed to cupsConnectDest in milliseconds, so a printer that does not answer holds an open for
// at most ten seconds before it counts as not reachable.
constexpr int kConnectTimeoutMs = 10000;
// Used when the printer names no resolution or a non-positive one: at 300 dpi a 4 x 6″ page (10160
// x 15240 hundredths of a millimetre) comes to 1200 x 1800 device pixels.
constexpr int kFallbackDotsPerInch = 300;

// Frees the single destination that cupsGetNamedDest or cupsGetDestWithURI returns, hence the
// count of 1.
struct DestFree {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
struct InfoFree {
    void operator()(cups_dinfo_t *info) const { cupsFreeDestInfo(info); }
};
// These deleters let unique_ptr release the libcups objects, so every early return in openPrinter
// and the request methods closes the connection and frees what was made.
struct HttpClose {
    void operator()(http_t *http) const { httpClose(http); }
};
struct IppFree {
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestFree>;
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoFree>;
using HttpPtr = std::unique_ptr<http_t, HttpClose>;
using IppPtr = std::unique_ptr<ipp_t, IppFree>;

// cupsFreeDests needs the length of the array that cupsGetDests2 filled, so the count travels with
// the deleter.
struct DestsFree {
    int count;
    void operator()(cups_dest_t *dests) const { cupsFreeDests(count, dests); }
};

bool isPrinterUri(const std::string &name)
{
    return strncasecmp(name.c_str(), "ipp://", 6) == 0 || strncasecmp(name.c_str(), "ipps://", 7) == 0;
}

// A printer opened for one operation: its destination, a connection to the server (or
// the printer itself) and, when asked for, its capabilities.
struct OpenPrinter {
    DestPtr dest;
    HttpPtr http;
    // The path on the server that cupsConnectDest reports; every IPP request of this object is
    // posted to it.
    std::string resource;
    std::string uri; // what IPP requests name as printer-uri
    // Filled only when the printer was opened with withInfo; null otherwise, so defaultMedia,
    // dotsPerInch and listPapers must only be given printers opened that way.
    InfoPtr info;
};

// A queue is always asked through its scheduler: libcups asks a destination that carries
// a "device-uri" at that address when it thinks the scheduler is local, which reaches an
// IPP printer behind an "ipp://" queue by chance and fails for every driver queue (USB,
// "file:", "gutenprint53+usb:"). So the queue's device address is dropped, and its printer
// address made from the server when the scheduler did not name one.
void askThroughScheduler(cups_dest_t &dest)
{
    // The device address is removed first; only then is printer-uri-supported checked, so a queue
    // the scheduler describes keeps its own address.
    dest.num_options = cupsRemoveOption("device-uri", dest.num_options, &dest.options);
    if (cupsGetOption("printer-uri-supported", dest.num_options, dest.options))
        return;
    char uri[1024] = "";
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     dest.name);
    dest.num_options = cupsAddOption("printer-uri-supported", uri, dest.num_options, &dest.options);
}

std::optional<OpenPrinter> openPrinter(const std::string &name, bool withInfo, std::string &error)
{
    // The error is cleared first, so an empty error after a successful open means nothing went
    // wrong; each failure below sets a reason and returns nullopt.
    error.clear();
    if (name.empty()) {
        error = "no printer named";
        return std::nullopt;
    }
    OpenPrinter printer;
    // An address is made into a destination locally, while a queue name is looked up on the
    // default server; a null result from either means no such printer.
    printer.dest.reset(isPrinterUri(name) ? cupsGetDestWithURI(nullptr, name.c_str())
                                          : cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr));
    if (!printer.dest) {
        error = std::string("no such printer: ") + cupsLastErrorString();
        return std::nullopt;
    }
    // Only queues are rewritten; an address destination is reached directly.
    if (!isPrinterUri(name))
        askThroughScheduler(*printer.dest);
    char resource[1024] = "";
    // A queue is reached through its server; a printer address is the device itself.
    const unsigned flags = isPrinterUri(name) ? CUPS_DEST_FLAGS_DEVICE : CUPS_DEST_FLAGS_NONE;
    // cupsConnectDest also writes the resource path into the buffer, which is kept for the
    // requests that follow.
    printer.http.reset(cupsConnectDest(printer.dest.get(), flags, kConnectTimeoutMs, nullptr, resource, sizeof resource,
                                       nullptr, nullptr));
    if (!printer.http) {
        error = std::string("cannot connect: ") + cupsLastErrorString();
        return std::nullopt;
    }
    printer.resource = resource;
    // IPP requests name the printer by this URI: the device address for a direct printer, the
    // scheduler's address for a queue; the name itself serves when neither option is set.
    const char *uri = cupsGetOption(isPrinterUri(name) ? "device-uri" : "printer-uri-supported",
                                    printer.dest->num_options, printer.dest->options);
    printer.uri = uri ? uri : name;
    // Capabilities are fetched only on request; state, job and cancelJob open without them and
    // need no capability data.
    if (withInfo) {
        printer.info.reset(cupsCopyDestInfo(printer.http.get(), printer.dest.get()));
        if (!printer.info) {
            error = std::string("the printer does not describe itself: ") + cupsLastErrorString();
            return std::nullopt;
        }
    }
    return printer;
}

// For callers that only care whether the open worked; the reason is thrown away.
std::optional<OpenPrinter> openPrinter(const std::string &name, bool withInfo)
{
    std::string error;
    return openPrinter(name, withInfo, error);
}

// The queue's PPD from its scheduler ("" for a driverless queue or a printer address).
std::string queuePpd(OpenPrinter &printer, const std::string &name)
{
    // A direct printer has no scheduler to hand out a PPD, so it never has one.
    if (isPrinterUri(name))
        return {};
    // cupsGetFd writes into a file descriptor, so an anonymous temporary file collects the PPD,
    // which is then read back into memory; the file is deleted when closed.
    FILE *file = std::tmpfile();
    if (!file)
        return {};
    std::string ppd;
    // Any status other than OK leaves the string empty, so a driverless queue and a failed fetch
    // both look like no PPD.
    if (cupsGetFd(printer.http.get(), ("/printers/" + name + ".ppd").c_str(), fileno(file)) == HTTP_STATUS_OK) {
        std::rewind(file);
        char buffer[8192];
        // Reads in 8 KiB blocks until fread returns 0 at the end of the file.
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            ppd.append(buffer, got);
    }
    std::fclose(file);
    return ppd;
}

std::optional<cups_size_t> defaultMedia(OpenPrinter &printer)
{
    // The size comes back in hundredths of a millimetre; nullopt when the printer names no default
    // paper.
    cups_size_t size{};
    if (!cupsGetDestMediaDefault(printer.http.get(), printer.dest.get(), printer.info.get(), CUPS_MEDIA_FLAGS_DEFAULT,
                                 &size))
        return std::nullopt;
    return size;
}

int dotsPerInch(OpenPrinter &printer)
{
    // The default resolution is preferred; the first supported one is taken only when there is no
    // default.
    ipp_attribute_t *attr =
        cupsFindDestDefault(printer.http.get(), printer.dest.get(), printer.info.get(), "printer-resolution");
    if (!attr)
        attr = cupsFindDestSupported(printer.http.get(), printer.dest.get(), printer.info.get(), "printer-resolution");
    if (!attr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION)
        return kFallbackDotsPerInch;
    int yres = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    // Only the x resolution is used. A value per centimetre is converted, e.g. 118 dpcm × 2.54 =
    // 299.72, rounded to 300.
    int xres = ippGetResolution(attr, 0, &yres, &units);
    if (units == IPP_RES_PER_CM)
        xres = static_cast<int>(std::lround(xres * 2.54));
    return xres > 0 ? xres : kFallbackDotsPerInch;
}

std::vector<PaperInfo> listPapers(OpenPrinter &printer)
{
    std::vector<PaperInfo> papers;
    // Holds the plain names already listed, so each paper appears once even though CUPS may list
    // it twice.
    std::set<std::string> seen;
    const int count =
        cupsGetDestMediaCount(printer.http.get(), printer.dest.get(), printer.info.get(), CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(printer.http.get(), printer.dest.get(), printer.info.get(), i,
                                     CUPS_MEDIA_FLAGS_DEFAULT, &size))
            continue;
        // CUPS lists a zero-margin paper as "<pwg name>_borderless" beside the plain one;
        // the paper is asked for by its plain name and marked as printable borderless.
        std::string name = size.media;
        // A paper counts as borderless when all four of its margins are zero.
        const bool borderless = size.left == 0 && size.right == 0 && size.top == 0 && size.bottom == 0;
        // 11 is the length of "_borderless", and only a trailing suffix is cut:
        // "na_index-4x6_4x6in_borderless" becomes "na_index-4x6_4x6in".
        if (const size_t suffix = name.rfind("_borderless"); suffix != std::string::npos && suffix + 11 == name.size())
            name.resize(suffix);
        // For a name already listed, only the borderless flag is merged into the earlier entry;
        // its sizes and names stay those of the first one seen.
        if (!seen.insert(name).second) {
            for (PaperInfo &known : papers)
                if (known.pwgName == name)
                    known.borderless = known.borderless || borderless;
            continue;
        }
        PaperInfo paper;
        paper.borderless = borderless;
        paper.pwgName = name;
        // The PPD name comes from the PWG media table and stays empty when the table has none for
        // this name.
        if (pwg_media_t *pwg = pwgMediaForPWG(name.c_str()); pwg && pwg->ppd)
            paper.ppdName = pwg->ppd;
        if (const char *local = cupsLocalizeDestMedia(printer.http.get(), printer.dest.get(), printer.info.get(),
                                                      CUPS_MEDIA_FLAGS_DEFAULT, &size))
            paper.localizedName = local;
        paper.width = size.width;
        paper.length = size.length;
        papers.push_back(std::move(paper));
    }
    return papers;
}

class CupsPrinters final : public Printers {
public:
    // Instances are skipped in forEachDest, so each queue appears once.
    std::vector<std::string> printerNames() override
    {
        std::vector<std::string> names;
        forEachDest([&](const cups_dest_t &dest) { names.emplace_back(dest.name); });
        return names;
    }

    // The first destination marked default wins; otherwise the first one listed is used, and ""
    // results when there are none.
    std::string defaultPrinter() override
    {
        std::string first, chosen;
        forEachDest([&](const cups_dest_t &dest) {
            if (first.empty())
                first = dest.name;
            if (dest.is_default && chosen.empty())
                chosen = dest.name;
        });
        return chosen.empty() ? first : chosen;
    }

    std::vector<PaperInfo> papers(const std::string &name) override
    {
        std::optional<OpenPrinter> printer = openPrinter(name, true);
        // An unreachable printer, or one that does not describe itself, gives an empty list.
        return printer ? namedPapers(*printer, name) : std::vector<PaperInfo>{};
    }

    // A printer without a default paper also returns kPrintCannotOpen here, unlike PrintImage,
    // which reports it as kPrintNoDeviceContext.
    int PrinterCaps(const std::string &name, int &width, int &height) override
    {
        std::optional<OpenPrinter> printer = openPrinter(name, true);
        if (!printer)
            return kPrintCannotOpen;
        const std::optional<cups_size_t> media = defaultMedia(*printer);
        if (!media)
            return kPrintCannotOpen;
        const int dpi = dotsPerInch(*printer);
        // Hundredths of a millimetre × dpi / 2540: 10160 × 300 / 2540 = 1200 pixels.
        width = static_cast<int>(std::lround(media->width * dpi / 2540.0));
        height = static_cast<int>(std::lround(media->length * dpi / 2540.0));
        return kPrintOk;
    }

    int PrintImage(const RgbRaster &image, const std::string &name, const std::string &paperName, int copies,
                   const PrintMargins &margins) override
    {
        // The per-call results are reset first so lastPaperChoice and lastJobId describe this call
        // only; m_error is cleared by openPrinter and is set again only on a failure.
        m_paperChoice.clear();
        m_jobId = 0;
        std::optional<OpenPrinter> printer = openPrinter(name, true, m_error);
        if (!printer)
            return kPrintCannotOpen;
        // The default page decides the orientation, and its size is used when no paper is chosen.
        const std::optional<cups_size_t> defaultPage = defaultMedia(*printer);
        if (!defaultPage) {
            m_error = "the printer names no default paper";
            return kPrintNoDeviceContext;
        }
        // The PPD is fetched once and used both to rename the listed papers and to detect the
        // driver's borderless switch below.
        const std::string ppd = queuePpd(*printer, name);
        std::vector<PaperInfo> papers = listPapers(*printer);
        if (!ppd.empty())
            nameFromPpd(papers, ppdPageSizes(ppd));
        // A null result means no media option is sent, and the printer's default paper is used.
        const PaperInfo *paper = choosePaper(papers, paperName, name);

        // The printed area is always the wide one: a tall default page is used sideways.
        // The PDF page itself has that shape, so no orientation-requested is sent (a CUPS
        // queue drops it anyway and PDF printers would turn the page twice).
        const bool landscape = defaultPage->length > defaultPage->width;
        // For example, a tall default page with a 4 x 6″ paper gives a page 6″ wide and 4″ high,
        // since width and length are swapped.
        const int paperWidth = paper ? paper->width : defaultPage->width;
        const int paperLength = paper ? paper->length : defaultPage->length;
        const double pageWidth = toPoints(landscape ? paperLength : paperWidth);
        const double pageHeight = toPoints(landscape ? paperWidth : paperLength);

        // A borderless sheet asks for the paper's zero-margin size (its "media-col"); a
        // gutenprint PPD that offers its own switch ("StpBorderless", e.g. the Canon
        // SELPHY's) is told as well, or its driver keeps its margins.
        cups_size_t borderlessSize{};
        // Every step must hold: a chosen paper, borderless asked for, the paper listed as
        // borderless, and CUPS able to name its zero-margin size, which borderlessSize receives.
        const bool mediaBorderless =
            paper && margins.borderless && paper->borderless &&
            cupsGetDestMediaByName(printer->http.get(), printer->dest.get(), printer->info.get(),
                                   paper->pwgName.c_str(), CUPS_MEDIA_FLAGS_BORDERLESS, &borderlessSize);
        // This depends only on the PPD's text, so it can hold even when no paper was chosen.
        const bool driverBorderless = margins.borderless && ppd.find("\n*OpenUI *StpBorderless/") != std::string::npos;
        // Either kind of borderless makes the image cover the page instead of sitting inside the
        // margins.
        const bool borderless = mediaBorderless || driverBorderless;

        std::string pdf;
        // Only PdfSheetError is turned into a result code here; any other exception reaches the
        // caller.
        try {
            pdf = makeSheetPdf(image,
                               placeOnPaper(pageWidth, pageHeight, margins, borderless, image.width, image.height));
        } catch (const PdfSheetError &error) {
            m_error = error.what();
            return kPrintNoDeviceContext;
        }

        // The options array grows through cupsAddOption and is freed once after submit, whatever
        // submit returned.
        int optionCount = 0;
        cups_option_t *options = nullptr;
        // With zero or negative copies no option is sent, so the printer's own default applies.
        if (copies > 0)
            optionCount = cupsAddOption("copies", std::to_string(copies).c_str(), optionCount, &options);
        if (driverBorderless)
            optionCount = cupsAddOption("StpBorderless", "True", optionCount, &options);
        // A borderless paper is named through its media-col size; otherwise it is named by its PWG
        // name, and with no paper nothing is named.
        if (mediaBorderless)
            optionCount = cupsAddDestMediaOptions(printer->http.get(), printer->dest.get(), printer->info.get(),
                                                  CUPS_MEDIA_FLAGS_BORDERLESS, &borderlessSize, optionCount, &options);
        else if (paper)
            optionCount = cupsAddOption("media", paper->pwgName.c_str(), optionCount, &options);
        // A driver queue's PPD may list several page sizes of one paper (a 2 x 6" strip
        // cut from the 4 x 6" paper); the scheduler would take the first for the media
        // size, so the PPD's own name is sent as well.
        if (paper && !ppd.empty() && !paper->ppdName.empty())
            optionCount = cupsAddOption("PageSize", paper->ppdName.c_str(), optionCount, &options);
        // submit writes the job number into m_jobId, which lastJobId then reports.
        const int result = submit(*printer, pdf, optionCount, options, m_jobId);
        cupsFreeOptions(optionCount, options);
        // The text is libcups's last error, which comes from whichever step of submit failed.
        if (result != kPrintOk)
            m_error = std::string("the job was refused: ") + cupsLastErrorString();
        return result;
    }

    PrinterState state(const std::string &name) override
    {
        // A default PrinterState has reachable false and status 0; it is returned as is on any
        // failure below.
        PrinterState state;
        std::optional<OpenPrinter> printer = openPrinter(name, false);
        if (!printer)
            return state;
        // cupsDoRequest takes ownership of the request and frees it, so only the response needs an
        // owner.
        ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer->uri.c_str());
        static const char *const wanted[] = {"printer-state",
                                             "printer-state-reasons",
                                             "printer-state-message",
                                             "queued-job-count",
                                             "printer-is-accepting-jobs",
                                             "marker-names",
                                             "marker-types",
                                             "marker-levels",
                                             "printer-input-tray"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      static_cast<int>(std::size(wanted)), nullptr, wanted);
        IppPtr response(cupsDoRequest(printer->http.get(), request, printer->resource.c_str()));
        // Status codes up to ok-conflicting count as success; anything higher is treated like no
        // answer.
        if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
            return state;

        // A missing printer-state counts as idle, so the reasons and accepting-jobs alone then
        // decide the status.
        IppPrinterState ippState = IppPrinterState::Idle;
        if (ipp_attribute_t *attr = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
            ippState = static_cast<IppPrinterState>(ippGetInteger(attr, 0));
        std::vector<std::string> reasons;
        if (ipp_attribute_t *attr = ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD))
            for (int i = 0; i < ippGetCount(attr); ++i)
                reasons.emplace_back(ippGetString(attr, i, nullptr));
        // A printer that does not say whether it accepts jobs is assumed to accept them.
        bool accepting = true;
        if (ipp_attribute_t *attr = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            accepting = ippGetBoolean(attr, 0) != 0;
        if (ipp_attribute_t *attr = ippFindAttribute(response.get(), "queued-job-count", IPP_TAG_INTEGER))
            state.queuedJobs = ippGetInteger(attr, 0);
        if (ipp_attribute_t *attr = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT))
            state.message = ippGetString(attr, 0, nullptr);
        state.supplies = supplies(response.get());
        state.mediaLeft = mediaLeft(response.get());
        // reachable is set only here, after a successful answer, so a printer that was opened but
        // refused the request still reads as unreachable.
        state.reachable = true;
        state.status = statusFromIpp(ippState, reasons, accepting);
        return state;
    }

    std::string lastError() const override { return m_error; }
    std::string lastPaperChoice() const override { return m_paperChoice; }
    int lastJobId() const override { return m_jobId; }

    JobReport job(const std::string &name, int jobId) override
    {
        JobReport report;
        std::optional<OpenPrinter> printer = openPrinter(name, false);
        // An open failure or a job id of 0 or less returns Unknown without sending anything.
        if (!printer || jobId <= 0)
            return report;
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer->uri.c_str());
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
        // The request is made in the name of the current user, the same name under which the job
        // was created.
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        static const char *const wanted[] = {"job-state", "job-state-reasons", "job-state-message",
                                             "job-printer-state-message"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      static_cast<int>(std::size(wanted)), nullptr, wanted);
        IppPtr response(cupsDoRequest(printer->http.get(), request, printer->resource.c_str()));
        if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
            return report;
        if (ipp_attribute_t *attr = ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD))
            for (int i = 0; i < ippGetCount(attr); ++i)
                report.reasons.emplace_back(ippGetString(attr, i, nullptr));
        // The printer's message for the job is preferred: the first attribute present fills the
        // message, and the second is used only while it is still empty.
        for (const char *message : {"job-printer-state-message", "job-state-message"})
            if (ipp_attribute_t *attr = ippFindAttribute(response.get(), message, IPP_TAG_TEXT);
                attr && report.message.empty())
                report.message = ippGetString(attr, 0, nullptr);
        ipp_attribute_t *state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
        // A missing job-state gives 0, and any value not listed falls to the default, both leaving
        // the stage Unknown.
        switch (state ? ippGetInteger(state, 0) : 0) {
        case IPP_JSTATE_PENDING:
            report.stage = JobStage::Pending;
            break;
        case IPP_JSTATE_HELD:
            report.stage = JobStage::Held;
            break;
        case IPP_JSTATE_PROCESSING:
            report.stage = JobStage::Processing;
            break;
        case IPP_JSTATE_STOPPED:
            report.stage = JobStage::Stopped;
            break;
        case IPP_JSTATE_CANCELED:
            report.stage = JobStage::Canceled;
            break;
        case IPP_JSTATE_ABORTED:
            report.stage = JobStage::Aborted;
            break;
        case IPP_JSTATE_COMPLETED:
            report.stage = JobStage::Completed;
            break;
        default:
            break;
        }
        return report;
    }

    std::string cancelJob(const std::string &name, int jobId) override
    {
        std::string error;
        // When the open fails, openPrinter's reason is returned as the error.
        std::optional<OpenPrinter> printer = openPrinter(name, false, error);
        if (!printer)
            return error;
        ipp_t *request = ippNewRequest(IPP_OP_CANCEL_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer->uri.c_str());
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        IppPtr response(cupsDoRequest(printer->http.get(), request, printer->resource.c_str()));
        // A job that ended meanwhile cannot be cancelled: nothing of it will print.
        if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING || cupsLastError() == IPP_STATUS_ERROR_NOT_POSSIBLE)
            return {};
        return cupsLastErrorString();
    }

private:
    // The first input tray that knows its level ("...;level=412;..."): the prints left.
    static int mediaLeft(ipp_t *response)
    {
        // Each tray string is searched for the first "level=" that begins the string or follows a
        // ';', e.g. "type=sheetFeedAutoRemovableTray;level=412;" gives 412; a tray without a
        // usable non-negative number passes on to the next tray.
        ipp_attribute_t *trays = ippFindAttribute(response, "printer-input-tray", IPP_TAG_STRING);
        for (int i = 0; trays && i < ippGetCount(trays); ++i) {
            int length = 0;
            const auto *bytes = static_cast<const char *>(ippGetOctetString(trays, i, &length));
            // The octet string is not terminated, so its length bounds the copy; a negative length
            // counts as 0.
            const std::string tray = bytes ? std::string(bytes, static_cast<size_t>(std::max(0, length))) : "";
            const size_t at = tray.find("level=");
            if (at == std::string::npos || (at > 0 && tray[at - 1] != ';'))
                continue;
            int level = -1;
            const char *first = tray.data() + at + 6;
            const char *last = tray.data() + tray.size();
            const auto [end, error] = std::from_chars(first, last, level);
            // The number must end at ';' or at the end of the string, so "level=41x" is rejected.
            if (error == std::errc() && end != first && (end == last || *end == ';') && level >= 0)
                return level;
        }
        return -1;
    }

    static std::vector<PrinterSupply> supplies(ipp_t *response)
    {
        std::vector<PrinterSupply> found;
        // IPP_TAG_ZERO matches the names whatever their value tag is.
        ipp_attribute_t *names = ippFindAttribute(response, "marker-names", IPP_TAG_ZERO);
        ipp_attribute_t *types = ippFindAttribute(response, "marker-types", IPP_TAG_KEYWORD);
        ipp_attribute_t *levels = ippFindAttribute(response, "marker-levels", IPP_TAG_INTEGER);
        // The longest of the three lists sets the count; a missing entry keeps its default, so
        // with two names and one level the second supply's level is -1.
        const int count = std::max(
            {names ? ippGetCount(names) : 0, types ? ippGetCount(types) : 0, levels ? ippGetCount(levels) : 0});
        for (int i = 0; i < count; ++i) {
            PrinterSupply supply;
            if (names && i < ippGetCount(names))
                if (const char *name = ippGetString(names, i, nullptr))
                    supply.name = name;
            if (types && i < ippGetCount(types))
                if (const char *type = ippGetString(types, i, nullptr))
                    supply.type = type;
            if (levels && i < ippGetCount(levels))
                supply.level = ippGetInteger(levels, i);
            found.push_back(std::move(supply));
        }
        return found;
    }

    // The papers with the PPD's own names where the queue has a PPD (a driver queue lists
    // its papers by size only, e.g. "custom_104.99x162.56mm_..." for "w288h432").
    static std::vector<PaperInfo> namedPapers(OpenPrinter &printer, const std::string &name)
    {
        // Same renaming as PrintImage, so the names shown for a printer are the names PrintImage
        // matches.
        std::vector<PaperInfo> papers = listPapers(printer);
        if (const std::string ppd = queuePpd(printer, name); !ppd.empty())
            nameFromPpd(papers, ppdPageSizes(ppd));
        return papers;
    }

    // The paper of that name; else the one of the size the name says, noted for the log;
    // else none (the default page), noted as well.
    const PaperInfo *choosePaper(const std::vector<PaperInfo> &papers, const std::string &paperName,
                                 const std::string &printer)
    {
        // An empty name asks for the default paper and leaves no note.
        if (paperName.empty())
            return nullptr;
        if (const PaperInfo *paper = findPaper(papers, paperName))
            return paper;
        // Used when no name matches: the size read from the name, e.g. "4x6", picks a paper
        // through findPaperBySize; a name with no size in it gives the default page.
        const std::optional<PaperSize> size = paperSizeFromName(paperName);
        const PaperInfo *paper = size ? findPaperBySize(papers, *size) : nullptr;
        if (paper)
            m_paperChoice = "Paper " + paperName + " is not a paper of " + printer + ": taken by size, " +
                            (paper->ppdName.empty() ? paper->pwgName : paper->ppdName);
        else
            m_paperChoice = "Paper " + paperName + " is not a paper of " + printer + ": its default paper used";
        return paper;
    }

    template <typename Visit> static void forEachDest(Visit visit)
    {
        // cupsGetDests2 lists the queues of the default server, and each is passed to visit.
        cups_dest_t *dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        // The array is freed with its count after the loop, and also when visit throws.
        std::unique_ptr<cups_dest_t, DestsFree> owner(dests, DestsFree{count});
        for (int i = 0; i < count; ++i)
            if (!dests[i].instance)
                visit(dests[i]);
    }

    static int submit(OpenPrinter &printer, const std::string &pdf, int optionCount, cups_option_t *options, int &jobId)
    {
        http_t *http = printer.http.get();
        jobId = 0;
        // Creating the job sets jobId; the document is then started as PDF and marked as the last
        // one, and its bytes are written.
        if (cupsCreateDestJob(http, printer.dest.get(), printer.info.get(), &jobId, "Orvalo", optionCount, options) !=
            IPP_STATUS_OK)
            return kPrintNoDeviceContext;
        if (cupsStartDestDocument(http, printer.dest.get(), printer.info.get(), jobId, "Orvalo", CUPS_FORMAT_PDF, 0,
                                  nullptr, 1) != HTTP_STATUS_CONTINUE)
            return kPrintNoDeviceContext;
        if (cupsWriteRequestData(http, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
            // After a failed write the document is still finished to close the request; jobId
            // keeps the created job's number.
            cupsFinishDestDocument(http, printer.dest.get(), printer.info.get());
            return kPrintNoDeviceContext;
        }
        if (cupsFinishDestDocument(http, printer.dest.get(), printer.info.get()) != IPP_STATUS_OK) {
            // jobId is reset only when finishing fails.
            jobId = 0;
            return kPrintNoDeviceContext;
        }
        return kPrintOk;
    }

    // Set by the last PrintImage and left empty after a sheet was sent; m_paperChoice and m_jobId
    // likewise describe only that call.
    std::string m_error;
    std::string m_paperChoice;
    int m_jobId = 0;
};

} // namespace

// Each call makes a new object, and each one keeps its own last error, paper choice and job id.
std::unique_ptr<Printers> makeCupsPrinters()
{
    return std::make_unique<CupsPrinters>();
}

} // namespace velano
