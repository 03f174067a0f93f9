#pragma once

#include <QObject>

#include <string>

class QTabWidget;
class QWidget;

namespace velano::admin {

class AdminForm;
class AdminUi;
class FormModel;
class PatternDetailPage;
class PatternListPage;

// The two pages of "Tła i Ramki" working together and with the window: what the window
// calls at load and close, and the moves between "Lista" and "Szczegóły".
class PatternPages final : public QObject {
    Q_OBJECT
public:
    // overlayPages: the page control of "Szczegóły" with the pages "Text" to "Kody"; the
    // layout editor adds its fields to them.
    PatternPages(AdminUi &ui, AdminForm &form, QTabWidget *overlayPages, QWidget *parent);

    PatternListPage *listPage() const { return m_list; }
    PatternDetailPage *detailPage() const { return m_detail; }

    // The window's load and close.
    void loadPrinterNames();
    void loadPatternLibrary();
    void loadPatternList();
    void storePatterns();
    // "Szczegóły" became the current page: the list's entry is opened there.
    void openSelected();

signals:
    // The pages ask the window to show one of them ("TntTabSheet2" or "TntTabSheet1").
    void showPage(const QString &page);
    // "Zamknij" on "Lista": the window closes.
    void closeRequested();

private:
    // "Pomoc" on either page: the page's help topic.
    void showHelp(const QString &button);

    AdminUi &m_ui;
    AdminForm &m_form;
    PatternListPage *m_list = nullptr;
    PatternDetailPage *m_detail = nullptr;
};

} // namespace velano::admin
