// The built-in printer: each sheet becomes a PDF file of the paper's size in a folder.
// It stands in for a photo printer in the demo and in tests of whole programs.
#include "pdf_sheet.h"
#include "printers.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace velano {
namespace fs = std::filesystem;

namespace {

// Pixels reported by PrinterCaps: 10160 hundredths (4") gives 1200 and 15240 gives 1800.
constexpr int kDotsPerInch = 300;

// The papers of a typical dye-sublimation photo printer (borderless) and a few office
// sizes (with margins); the first is the default page.
const std::vector<PaperInfo> &virtualPapers()
{
    // Built once on first use; the order matters, since PrinterCaps and the fallback in PrintImage
    // take the front entry.
    static const std::vector<PaperInfo> papers{
        {"na_index-4x6_4x6in", "4x6", "4 x 6\"", 10160, 15240, true},
        {"om_small-photo_100x150mm", "10x15cm", "10 x 15 cm", 10000, 15000, true},
        {"na_5x7_5x7in", "5x7", "5 x 7\"", 12700, 17780, true},
        {"oe_photo-l_3.5x5in", "3.5x5", "3.5 x 5\"", 8890, 12700, true},
        {"iso_a5_148x210mm", "A5", "A5", 14800, 21000, false},
        {"iso_a4_210x297mm", "A4", "A4", 21000, 29700, false},
        {"na_letter_8.5x11in", "Letter", "US Letter", 21590, 27940, false},
    };
    return papers;
}

int toPixels(int hundredthsMm)
{
    return static_cast<int>(std::lround(hundredthsMm * kDotsPerInch / 2540.0));
}

std::string timeStamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // Stamps have a resolution of one second in local time; sheets written within the same second
    // share one, and writeSheet tells them apart by number.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

class VirtualPrinter final : public Printers {
public:
    explicit VirtualPrinter(fs::path folder) : m_folder(std::move(folder)) {}

    std::vector<std::string> printerNames() override { return {kVirtualPrinterName}; }
    std::string defaultPrinter() override { return kVirtualPrinterName; }

    std::vector<PaperInfo> papers(const std::string &printer) override
    {
        return isMe(printer) ? virtualPapers() : std::vector<PaperInfo>{};
    }

    int PrinterCaps(const std::string &printer, int &width, int &height) override
    {
        // The caps are those of the default paper as listed, whatever paper a job later asks for;
        // an unwritable folder reports that the printer cannot be opened.
        if (!isMe(printer) || !folderReady())
            return kPrintCannotOpen;
        width = toPixels(virtualPapers().front().width);
        height = toPixels(virtualPapers().front().length);
        return kPrintOk;
    }

    int PrintImage(const RgbRaster &image, const std::string &printer, const std::string &paperName, int copies,
                   const PrintMargins &margins) override
    {
        // Cleared on each call, so lastError only speaks of this call.
        m_error.clear();
        if (!isMe(printer) || !folderReady()) {
            m_error = isMe(printer) ? "cannot write into " + m_folder.string() : "no such printer";
            return kPrintCannotOpen;
        }
        const PaperInfo &defaultPage = virtualPapers().front();
        const PaperInfo *found = findPaper(virtualPapers(), paperName);
        // A paper name that findPaper does not find prints on the default page.
        const PaperInfo &paper = found ? *found : defaultPage;
        // Decided by the default page, not the chosen paper: with this list (10160 × 15240) it is
        // true for every paper.
        const bool landscape = defaultPage.length > defaultPage.width;
        // Landscape turns the paper as the printer lists it (width across, length down).
        const double pageWidth = toPoints(landscape ? paper.length : paper.width);
        const double pageHeight = toPoints(landscape ? paper.width : paper.length);

        std::string pdf;
        try {
            // The PDF is made once, and the same bytes are written for each copy.
            pdf = makeSheetPdf(
                image, placeOnPaper(pageWidth, pageHeight, margins, paper.borderless, image.width, image.height));
        } catch (const PdfSheetError &error) {
            m_error = error.what();
            return kPrintNoDeviceContext;
        }
        const std::string stamp = timeStamp();
        // Zero or negative copies still write one sheet.
        for (int sheet = 0; sheet < std::max(1, copies); ++sheet) {
            if (!writeSheet(stamp, pdf)) {
                m_error = "cannot write a sheet into " + m_folder.string();
                return kPrintNoDeviceContext;
            }
        }
        return kPrintOk;
    }

    PrinterState state(const std::string &printer) override
    {
        PrinterState state;
        // Checked anew on each call; folderReady also creates a missing folder.
        state.reachable = isMe(printer) && folderReady();
        state.message = state.reachable ? "Ready." : "Cannot write into " + m_folder.string();
        return state;
    }

    std::string lastError() const override { return m_error; }
    std::string lastPaperChoice() const override { return {}; }
    // Each sheet is written before PrintImage returns: there is no job to follow.
    int lastJobId() const override { return 0; }
    JobReport job(const std::string &, int) override { return {}; }
    std::string cancelJob(const std::string &, int) override { return "the virtual printer makes no jobs"; }

private:
    static bool isMe(const std::string &printer) { return printer == kVirtualPrinterName; }

    bool folderReady() const
    {
        std::error_code error;
        // A failure here is left to the checks below.
        fs::create_directories(m_folder, error);
        // access tests writing for the process's real user, beyond the folder existing.
        return fs::is_directory(m_folder) && access(m_folder.c_str(), W_OK) == 0;
    }

    // "sheet-yyyymmdd-hhmmss-N.pdf", N the first free number; written under a temporary
    // name first so a folder watcher never sees half a sheet.
    bool writeSheet(const std::string &stamp, const std::string &pdf)
    {
        // Numbers already used under this stamp are skipped; the search gives false once all are
        // taken.
        for (int n = 1; n < 100000; ++n) {
            const fs::path target = m_folder / ("sheet-" + stamp + "-" + std::to_string(n) + ".pdf");
            if (fs::exists(target))
                continue;
            // ".part" is appended to the whole file name, so "sheet-…-1.pdf.part" is renamed to
            // its final name in the same folder.
            const fs::path part = fs::path(target).concat(".part");
            {
                std::ofstream out(part, std::ios::binary | std::ios::trunc);
                out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
                // A failed open or write leaves the stream failed, so the flush reports it.
                if (!out.flush())
                    return false;
            }
            std::error_code error;
            fs::rename(part, target, error);
            return !error;
        }
        return false;
    }

    fs::path m_folder;
    std::string m_error;
};

} // namespace

std::unique_ptr<Printers> makeVirtualPrinter(const std::string &folder)
{
    // The folder is not touched here; it is created at the first check that needs it.
    return std::make_unique<VirtualPrinter>(folder);
}

} // namespace velano
