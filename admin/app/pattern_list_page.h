#pragma once

#include "pattern_entries.h"
#include "pattern_list.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace velano::admin {

class AdminForm;
class AdminUi;
class WaitPanel;

// The page "Lista" of "Tła i Ramki": the grid of entries with their thumbnails, the
// "Aktywny" boxes written at once, and the buttons that add, copy and delete entries.
class PatternListPage final : public QWidget {
    Q_OBJECT
public:
    // The product and the admin language are the form's, read when used: the form learns
    // them only after the window is built.
    PatternListPage(AdminUi &ui, const AdminForm &form, QWidget *parent);

    // Fills the grid; the thumbnails are made off the UI thread. loaded() follows.
    void load(bool rebuild);
    // Reads one entry's row again (its thumbnail made when missing, off the UI thread) and
    // selects it; rowRefreshed() follows.
    void refreshRow(const std::string &section);
    void selectRow(const std::string &section);
    std::string currentSection() const;
    PatternList &list() { return m_list; }
    QTableWidget *grid() const { return m_grid; }
    // The caption of "Odznacz wszystkie" / "Zaznacz wszystkie" in the admin language, as
    // the next press of the button will act.
    void showToggleCaption();
    // Adds an entry of a library through "Parametry"; the entry and its thumbnail are made
    // off the UI thread, then entryAdded() follows.
    void addEntry(const std::string &prefix);
    // The same without the dialog, with the parameters it would give.
    void addEntry(const std::string &prefix, const NewEntryParams &params);
    // True while the list, a row or a new entry is being made (the waiting panel shows).
    bool busy() const;

signals:
    void loaded();
    void rowRefreshed(const QString &section);
    void entryAdded(const QString &section);
    void entryDeleted(const QString &section);
    // "Kopia" on the list: the selected entry is copied and opened.
    void copyRequested(const QString &section);
    void closeRequested();
    // "Pomoc" (the help topic of the button named).
    void helpRequested(const QString &button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A row as a worker prepares it: the entry's row and its grid picture.
    struct PreparedRow {
        PatternRow row;
        QImage picture;
    };
    static PreparedRow prepareRow(const std::string &section);
    void showPreparedRow(const PreparedRow &prepared);
    void fillGrid(const std::vector<QImage> &pictures);
    void setRow(int row, const PatternRow &entry, const QImage &picture);
    void deleteSelected();
    void failed(const char *what, const std::string &error);

    AdminUi &m_ui;
    const AdminForm &m_form;
    PatternList m_list;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_toggle = nullptr;
    QPushButton *m_addBackground = nullptr; // the libraries of the sister product only
    QPushButton *m_addIdentifier = nullptr;
    WaitPanel *m_wait = nullptr;
    bool m_filling = false;
};

} // namespace velano::admin
