/*
 * Builds the list page and the detail page of "Tła i Ramki" and joins them, so that each page
 * reacts to the other's signals. An entry added on the list is opened in the detail page. A copy
 * request opens the entry unless it is already shown, then copies it. A row is read again after
 * the detail page stores it. A template chosen in the detail page selects its row on the list.
 * Page changes are only asked of the window through showPage. The load and store calls pass
 * straight through to the pages.
 */
#include "pattern_pages.h"

#include "admin_form.h"
#include "langtext.h"
#include "log.h"
#include "pattern_detail_page.h"
#include "pattern_entries.h"
#include "pattern_list_page.h"
#include "pattern_qt.h"
#include "printer_setup.h"
#include "operator_guard.h"

#include <QTabWidget>

namespace velano::admin {

// The pages get the same widget parent as this object, so that widget owns them; ui and form are
// references and must outlive this object.
PatternPages::PatternPages(AdminUi &ui, AdminForm &form, QTabWidget *overlayPages, QWidget *parent)
    : QObject(parent), m_ui(ui), m_form(form)
{
    m_list = new PatternListPage(ui, form, parent);
    m_detail = new PatternDetailPage(ui, form, overlayPages, parent);

    // The entry is opened before the page change is asked for, so "Szczegóły" already holds it
    // when it appears.
    connect(m_list, &PatternListPage::entryAdded, this,
            widgets::guardedSlot(m_list, "OpenEntry", [this](const QString &section) {
                m_detail->openEntry(section.toStdString());
                emit showPage("TntTabSheet1");
            }));
    connect(m_list, &PatternListPage::copyRequested, this,
            widgets::guardedSlot(m_list, "CopyEntry", [this](const QString &section) {
                // "Szczegóły" opens the list's entry when it is shown; the copy is opened after it.
                emit showPage("TntTabSheet1");
                // The page change may already have opened the list's entry; comparing sections
                // keeps the copy from opening it a second time, and copyShown then acts on the
                // requested section either way.
                if (!m_detail->hasEntry() || m_detail->entry()->name.section() != section.toStdString())
                    m_detail->openEntry(section.toStdString());
                m_detail->copyShown();
            }));
    connect(m_list, &PatternListPage::entryDeleted, this,
            [this](const QString &section) { m_detail->removeTemplate(section.toStdString()); });
    // After a store, the list row of that section is read again, with its thumbnail made off the
    // UI thread.
    connect(m_detail, &PatternDetailPage::stored, this,
            widgets::guardedSlot(m_detail, "RefreshRow",
                                 [this](const QString &section) { m_list->refreshRow(section.toStdString()); }));
    // "Zamknij" on the list closes the window, as on every settings page.
    connect(m_list, &PatternListPage::closeRequested, this, &PatternPages::closeRequested);
    connect(m_detail, &PatternDetailPage::templateChosen, this,
            [this](const QString &section) { m_list->selectRow(section.toStdString()); });
    connect(m_detail, &PatternDetailPage::backToList, this, [this] { emit showPage("TntTabSheet2"); });
    connect(m_list, &PatternListPage::helpRequested, this, &PatternPages::showHelp);
    connect(m_detail, &PatternDetailPage::helpRequested, this, &PatternPages::showHelp);
}

// A failure to build the printer setup or to read its names is only logged with the prefix
// "printers: ". The detail page keeps whatever printers it had, and the window goes on loading.
void PatternPages::loadPrinterNames()
{
    try {
        m_detail->setPrinters(makeConfiguredPrinters()->printerNames());
    } catch (const std::exception &error) {
        addtolog(std::string("printers: ") + error.what());
    }
}

void PatternPages::loadPatternLibrary()
{
    m_detail->setTemplates(normaliseCounts(m_form.mirrorMode()));
}

void PatternPages::loadPatternList()
{
    // false: the grid is filled without a rebuild.
    m_list->load(false);
}

void PatternPages::storePatterns()
{
    m_detail->store(true, true);
}

void PatternPages::showHelp(const QString &button)
{
    widgets::runGuarded(m_detail, "Pomoc", [&] { m_form.showHelp(button.toStdString()); });
}

// If nothing is selected, nothing happens. If there are unsaved pattern changes and the operator
// answers yes to message75, they are stored first. The changed flag is cleared either way, so
// declining drops the question for those changes.
void PatternPages::openSelected()
{
    const std::string section = m_list->currentSection();
    if (section.empty())
        return;
    if (m_form.model().patternsChanged() &&
        m_ui.showMessage("message75", getlangtext(m_form.adminLanguageFolder(), "message75", "Czy zapisać ustawienia"),
                         true))
        m_detail->store(true, true);
    m_form.model().setPatternsChanged(false);
    widgets::runGuarded(m_detail, "OpenEntry", [&] { m_detail->openEntry(section); });
}

} // namespace velano::admin
