/*
 * Turns a printer state bit word into the booth's single fault code and into a status line of
 * language texts. Both functions walk a fixed table in order. MapPrinterStatus stops at the first
 * set bit, so its row order is the priority. PrinterStateText appends one text for every set bit,
 * looked up in "lang_pol" with the status name as the default.
 */
#include "printer_state.h"

#include "langtext.h"
#include "printers.h"

#include <array>

namespace velano {
namespace ps = printer_status;

int MapPrinterStatus(std::uint32_t state)
{
    struct Row {
        std::uint32_t bit;
        int code;
    };
    // Rows run from the highest code down, so door open together with paper out gives 8; a bit
    // with no row, such as TonerLow, gives 0 when set alone.
    static constexpr std::array<Row, 7> kOrder{{{ps::DoorOpen, 8},
                                                {ps::Error, 7},
                                                {ps::Offline, 6},
                                                {ps::PaperProblem, 5},
                                                {ps::NoToner, 4},
                                                {ps::PaperJam, 2},
                                                {ps::PaperOut, 1}}};
    for (const Row &row : kOrder)
        if (state & row.bit)
            return row.code;
    return 0;
}

std::string PrinterStateText(std::uint32_t state)
{
    struct Row {
        std::uint32_t bit;
        const char *key;
        const char *defaultText;
    };
    // Two bits share a key with another bit, and no key carries the number 007: the
    // installed language files are keyed this way.
    static constexpr std::array<Row, 18> kTexts{{
        {ps::Paused, "kvmprinter001", " PRINTER_STATUS_PAUSED"},
        {ps::PendingDeletion, "kvmprinter002", " PRINTER_STATUS_PENDING_DELETION"},
        {ps::ManualFeed, "kvmprinter003", " PRINTER_STATUS_MANUAL_FEED"},
        {ps::IoActive, "kvmprinter004", " PRINTER_STATUS_IO_ACTIVE"},
        {ps::Busy, "kvmprinter005", " PRINTER_STATUS_BUSY"},
        {ps::OutputBinFull, "kvmprinter006", " PRINTER_STATUS_OUTPUT_BIN_FULL"},
        {ps::NotAvailable, "kvmprinter006", " PRINTER_STATUS_NOT_AVAILABLE"},
        {ps::UserIntervention, "kvmprinter001", " PRINTER_STATUS_USER_INTERVENTION"},
        {ps::OutOfMemory, "kvmprinter008", " PRINTER_STATUS_OUT_OF_MEMORY"},
        {ps::PowerSave, "kvmprinter009", " PRINTER_STATUS_POWER_SAVE"},
        {ps::PaperOut, "kvmprinter0010", " PRINTER_STATUS_PAPER_OUT"},
        {ps::PaperJam, "kvmprinter0011", " PRINTER_STATUS_PAPER_JAM"},
        {ps::TonerLow, "kvmprinter0012", " PRINTER_STATUS_TONER_LOW"},
        {ps::NoToner, "kvmprinter0013", " PRINTER_STATUS_NO_TONER"},
        {ps::PaperProblem, "kvmprinter0014", " PRINTER_STATUS_PAPER_PROBLEM"},
        {ps::Offline, "kvmprinter0015", " PRINTER_STATUS_OFFLINE"},
        {ps::Error, "kvmprinter0016", " PRINTER_STATUS_ERROR"},
        {ps::DoorOpen, "kvmprinter0017", " PRINTER_STATUS_DOOR_OPEN"},
    }};
    // No set bit gives "". With state Paused|Busy, a stored "Paused" and no stored Busy text, the
    // loop builds " Paused" and then appends the default " PRINTER_STATUS_BUSY" unchanged, giving
    // " Paused PRINTER_STATUS_BUSY".
    std::string text;
    for (const Row &row : kTexts) {
        if (!(state & row.bit))
            continue;
        const std::string part = getlangtext("lang_pol", row.key, row.defaultText);
        // The language file keeps values trimmed, so a stored text has lost its blank.
        if (!part.empty() && part.front() != ' ')
            text += ' ';
        text += part;
    }
    return text;
}

} // namespace velano
