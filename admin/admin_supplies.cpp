// The printer's supplies in the printing group, and the paper counter from the prints
// the printer says are left.
#include "admin_form.h"

#include "log.h"
#include "printer_setup.h"
#include "printer_supplies.h"
#include "settings.h"
#include "text.h"

namespace velano::admin {
namespace {

// The printing group's controls of both products.
const char *kSuppliesLabels[] = {"LabelSupplies_", "LabelSupplies"};
// Like the supply labels, these arrays name the control on both products' pages, so every update
// reaches both copies whichever page is in use.
const char *kPaperFromPrinterButtons[] = {"ButtonPaperFromPrinter_", "ButtonPaperFromPrinter"};
const char *kPaperCountFields[] = {"rsSuperEdit3_", "rsSuperEdit3"};

} // namespace

// Replaces the printer layer. printerSuppliesQuery makes the configured one only when none has
// been set here.
void AdminForm::setPrinters(std::unique_ptr<Printers> printers, std::unique_ptr<PrintQueues> queues)
{
    m_printers = std::move(printers);
    m_queues = std::move(queues);
}

// Runs the query on the calling thread. The window's askPrinterSupplies runs the same query on a
// worker instead.
void AdminForm::loadPrinterSupplies()
{
    showPrinterSupplies(printerSuppliesQuery()());
}

std::function<PrinterSupplies()> AdminForm::printerSuppliesQuery()
{
    if (!m_printers) {
        m_printers = makeConfiguredPrinters();
        m_queues = makePrintQueues();
    }
    // The function carries its own copies of both pointers, so it uses nothing of the form when it
    // runs.
    return [printers = m_printers, queues = m_queues] { return readPrinterSupplies(*printers, queues.get()); };
}

// A count below 0 means the printer gives none. In that case the line has no "left" part and the
// paper buttons are hidden. For example, printer P with the line "A" and 120 left shows "Materiały
// drukarki P: A, zostało wydruków: 120".
void AdminForm::showPrinterSupplies(const PrinterSupplies &supplies)
{
    m_printsLeft = supplies.printsLeft;
    std::string line;
    if (supplies.printer.empty()) {
        line = message("supplies_noprinter", "Materiały drukarki: brak drukarki");
    } else {
        std::vector<std::string> parts = supplies.lines;
        if (supplies.printsLeft >= 0)
            parts.push_back(replaceAll(message("supplies_left", "zostało wydruków: %1"), "%1",
                                       std::to_string(supplies.printsLeft)));
        if (parts.empty()) {
            line = replaceAll(message("supplies_unknown", "Materiały drukarki %1: drukarka ich nie podaje"), "%1",
                              supplies.printer);
        } else {
            std::string joined;
            for (const std::string &part : parts)
                joined += (joined.empty() ? "" : ", ") + part;
            line = replaceAll(replaceAll(message("supplies_line", "Materiały drukarki %1: %2"), "%1", supplies.printer),
                              "%2", joined);
        }
    }
    for (const char *label : kSuppliesLabels)
        m_model.at(label).text = line;
    for (const char *button : kPaperFromPrinterButtons)
        m_model.at(button).visible = supplies.printsLeft >= 0;
}

// Returns false when the count is unknown or the operator answers No. Otherwise the counter is
// written at once, outside the main save, and logged.
bool AdminForm::setPaperFromPrinter()
{
    if (m_printsLeft < 0)
        return false;
    const std::string left = std::to_string(m_printsLeft);
    const std::string question = replaceAll(
        message("paper_from_printer", "Drukarka podaje, że zostało %1 wydruków. Ustawić licznik papieru na %1?"), "%1",
        left);
    if (!m_ui.showMessage("paper_from_printer", question, true))
        return false;
    setfieldbyini("licznik", left, false);
    addtolog("paper counter set from the printer: " + left);
    // The field shows the new count as loaded, so a later save keeps it rather than
    // writing back what the window showed before.
    for (const char *field : kPaperCountFields) {
        m_model.at(field).text = left;
        m_loadedText[field] = left;
    }
    return true;
}

} // namespace velano::admin
