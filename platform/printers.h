#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velano {

// The printer state word uses the Windows spooler's PRINTER_STATUS_* bits, because the
// booth's fault codes and the operator's texts are keyed on them.
namespace printer_status {
inline constexpr std::uint32_t Paused = 0x1;
inline constexpr std::uint32_t Error = 0x2;
inline constexpr std::uint32_t PendingDeletion = 0x4;
inline constexpr std::uint32_t PaperJam = 0x8;
inline constexpr std::uint32_t PaperOut = 0x10;
inline constexpr std::uint32_t ManualFeed = 0x20;
inline constexpr std::uint32_t PaperProblem = 0x40;
inline constexpr std::uint32_t Offline = 0x80;
inline constexpr std::uint32_t IoActive = 0x100;
inline constexpr std::uint32_t Busy = 0x200;
inline constexpr std::uint32_t Printing = 0x400;
inline constexpr std::uint32_t OutputBinFull = 0x800;
inline constexpr std::uint32_t NotAvailable = 0x1000;
inline constexpr std::uint32_t Waiting = 0x2000;
inline constexpr std::uint32_t Processing = 0x4000;
inline constexpr std::uint32_t Initializing = 0x8000;
inline constexpr std::uint32_t WarmingUp = 0x10000;
inline constexpr std::uint32_t TonerLow = 0x20000;
inline constexpr std::uint32_t NoToner = 0x40000;
inline constexpr std::uint32_t PagePunt = 0x80000;
inline constexpr std::uint32_t UserIntervention = 0x100000;
inline constexpr std::uint32_t OutOfMemory = 0x200000;
inline constexpr std::uint32_t DoorOpen = 0x400000;
inline constexpr std::uint32_t ServerUnknown = 0x800000;
inline constexpr std::uint32_t PowerSave = 0x1000000;
} // namespace printer_status

// IPP printer-state values.
enum class IppPrinterState { Idle = 3, Processing = 4, Stopped = 5 };

// The state word from what an IPP printer (or a CUPS queue) reports. Severity suffixes
// ("-report", "-warning", "-error") are dropped before a reason is looked up; the table
// is in printers.cpp.
std::uint32_t statusFromIpp(IppPrinterState state, const std::vector<std::string> &reasons, bool acceptingJobs);

// An 8-bit RGB picture, rows top to bottom; the printer layer only reads it.
struct RgbRaster {
    int width = 0;
    int height = 0;
    int stride = 0; // bytes per row
    const unsigned char *pixels = nullptr;
    // The same picture already encoded as JPEG, when the caller has it: the sheet then
    // carries these bytes instead of encoding the pixels again.
    const std::string *jpeg = nullptr;
};

// Margins of the printed page in inches, or none at all where the paper can be printed
// borderless and that is asked for.
struct PrintMargins {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool borderless = false;
};

// A paper a printer offers: the names it may be asked for and its size.
struct PaperInfo {
    std::string pwgName;       // "na_index-4x6_4x6in"
    std::string ppdName;       // "4x6"; may be empty
    std::string localizedName; // "4 x 6″"; may be empty
    int width = 0;             // hundredths of a millimetre
    int length = 0;
    bool borderless = false; // the printer can print it without margins
};

// The first paper any of whose names equals name without regard to case.
const PaperInfo *findPaper(const std::vector<PaperInfo> &papers, const std::string &name);

// One supply of a printer as it reports it (IPP marker-names, -types, -levels).
struct PrinterSupply {
    std::string name; // "Ribbon", "Cyan Ink"
    std::string type; // "ink-ribbon", "ink-cartridge", ...
    int level = -1;   // percent left; negative when the printer does not know
};
// "Ribbon 8%, Paper unknown": the supplies for a line of text.
std::string suppliesText(const std::vector<PrinterSupply> &supplies);

// What a printer says about itself.
struct PrinterState {
    bool reachable = false;              // false: the printer could not be opened or asked
    std::uint32_t status = 0;            // printer_status bits
    int queuedJobs = 0;                  // jobs waiting or printing
    std::string message;                 // the printer's own state message, for the log
    std::vector<PrinterSupply> supplies; // where the printer (or its driver) reports them
    int mediaLeft = -1;                  // prints left in its input tray where it says; -1 unknown
};
// "Ribbon 8%, paper 412 left": the supplies and the paper left for a line of text; "" when
// the printer reports neither.
std::string suppliesLine(const std::vector<PrinterSupply> &supplies, int mediaLeft);

// Where the image of one sheet goes on the page, in points (1/72 inch) from the page's
// top-left corner.
struct PagePlacement {
    double pageWidth = 0, pageHeight = 0;
    double x = 0, y = 0, width = 0, height = 0;
};
// The image fitted inside the margins with its proportions kept and centred in the area
// they leave, so opposite margins are equal when the settings are. Margins that leave no
// room are ignored, so a wrong setting still gives a print rather than a blank sheet.
PagePlacement placeOnPage(double pageWidthPt, double pageHeightPt, const PrintMargins &margins, int imageWidth,
                          int imageHeight);
// A borderless sheet: the image covers the whole page with its proportions kept, centred;
// what overhangs the page is cut off.
PagePlacement coverPage(double pageWidthPt, double pageHeightPt, int imageWidth, int imageHeight);
// Where a printer puts the image on a paper: covering it when margins.borderless is set
// and the paper allows it, else inside the margins.
PagePlacement placeOnPaper(double pageWidthPt, double pageHeightPt, const PrintMargins &margins, bool paperBorderless,
                           int imageWidth, int imageHeight);

// Where a print job stands (IPP job-state, with "stopped" for a job the printer halted).
enum class JobStage { Unknown, Pending, Held, Processing, Stopped, Canceled, Aborted, Completed };
const char *jobStageName(JobStage stage); // "pending", "completed", ...
bool jobEnded(JobStage stage);            // canceled, aborted or completed

// What a printer says about one job.
struct JobReport {
    JobStage stage = JobStage::Unknown; // Unknown: the job or its printer could not be asked
    std::vector<std::string> reasons;   // job-state-reasons
    std::string message;                // the job's or the printer's own message, for the log
};

// Results of PrintImage and PrinterCaps.
inline constexpr int kPrintOk = 0;
inline constexpr int kPrintNoDeviceContext = -1; // the printer opened but the job could not be made
inline constexpr int kPrintCannotOpen = -2;      // no such printer, or it cannot be reached

// The spooler: the printer list, each printer's papers, size and state, and printing a
// page. Printer names are CUPS queue names or direct "ipp://" / "ipps://" addresses;
// "Velano Virtual Printer" is the built-in printer that writes PDF files.
class Printers {
public:
    virtual ~Printers() = default;

    // Every printer; empty when there are none or the list cannot be read.
    virtual std::vector<std::string> printerNames() = 0;
    // The selected printer: the system's default, else the first of the list; "" when
    // the list is empty.
    virtual std::string defaultPrinter() = 0;

    virtual std::vector<PaperInfo> papers(const std::string &printer) = 0;

    // The physical size of the printer's default page in device pixels.
    virtual int PrinterCaps(const std::string &printer, int &width, int &height) = 0;

    // Sends one page: the paper whose name matches paperName (else, on a CUPS printer, the
    // paper nearest in size to what the name says, e.g. "4x6" or "10x15"; the printer's
    // default when neither is found), copies when copies > 0, landscape when the default
    // page is taller than wide (the printed area is always the wide one), the image
    // centred inside the margins, or covering the paper when borderless is asked for and
    // the paper allows it.
    virtual int PrintImage(const RgbRaster &image, const std::string &printer, const std::string &paperName, int copies,
                           const PrintMargins &margins) = 0;

    virtual PrinterState state(const std::string &printer) = 0;

    // The job the last PrintImage of this object made, to follow; 0 when the printer
    // makes none (the virtual printer writes its sheet at once) or nothing was sent.
    virtual int lastJobId() const = 0;
    virtual JobReport job(const std::string &printer, int jobId) = 0;
    // Cancels a job that has not ended (a stopped job would otherwise print once its queue
    // runs again). "" when it was cancelled or had ended already, else why not.
    virtual std::string cancelJob(const std::string &printer, int jobId) = 0;

    // Why the last PrintImage of this object sent nothing, for the log ("" after a sheet
    // was sent).
    virtual std::string lastError() const = 0;
    // How the last PrintImage chose its paper when the name asked for is not one of the
    // printer's own (taken by size, or the default page), for the log; "" otherwise.
    virtual std::string lastPaperChoice() const = 0;
};

// The printer state word as the booth checks it after a print: Offline when the printer
// cannot be asked, and also when more than one job waits and checkJob is set.
std::uint32_t PrinterStatus(Printers &printers, const std::string &printer, bool checkJob);

inline constexpr const char *kVirtualPrinterName = "Velano Virtual Printer";

struct PrintersConfig {
    // When not empty, the virtual printer writes its sheets into this folder and is the
    // default printer.
    std::string virtualPrinterFolder;
};

// The virtual printer (when configured) followed by the CUPS destinations.
std::unique_ptr<Printers> makePrinters(const PrintersConfig &config);

// The backends, for tests and the factory.
std::unique_ptr<Printers> makeVirtualPrinter(const std::string &folder);
std::unique_ptr<Printers> makeCupsPrinters(); // nullptr when built without CUPS

} // namespace velano
