#pragma once

#include "pattern_editor.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace velano::admin {

class AdminForm;
class AdminUi;
class ColourButton;
class DesignSurface;
class FontButton;
class FormModel;
class WaitPanel;

// The page "Szczegóły" of "Tła i Ramki": one entry's page fields, the design surface in a
// scroll area, the area tools and the overlay pages, the zoom switch and "Zapisz".
class PatternDetailPage final : public QWidget {
    Q_OBJECT
public:
    // The admin language is the form's, read when a message is shown.
    PatternDetailPage(AdminUi &ui, AdminForm &form, QWidget *overlayPages, QWidget *parent);
    ~PatternDetailPage() override;

    // The template list ("Szablon") and the printers ("Drukarka").
    void setTemplates(const std::vector<std::string> &names);
    void addTemplate(const std::string &name);
    void removeTemplate(const std::string &name);
    void setPrinters(const std::vector<std::string> &names);

    // Loads an entry onto the page at scale 4.
    void openEntry(const std::string &section);
    bool hasEntry() const { return static_cast<bool>(m_entry); }
    EditorEntry *entry() { return m_entry.get(); }
    DesignSurface *surface() const { return m_surface; }
    // Stores the shown entry off the UI thread behind the waiting panel (unless wait is
    // set); stored() follows a store with the thumbnail, then then(section) once stored.
    // False when the store was refused or failed (the message is shown).
    bool store(bool withThumbnail, bool wait = false, std::function<void(const std::string &)> then = {});
    // The pickers' work once a file is chosen, off the UI thread behind the waiting panel:
    // the picture of the entry ("Tło/Ramka"), the logo, the frame's background, and the
    // identifier's "Opis" or "Maska" picture (fieldName "opis_ident" or "maska_id").
    void choosePicture(const QString &file);
    void chooseLogo(const QString &file);
    void chooseFrameBackground(const QString &file);
    void chooseIdentifierFile(const QString &fieldName, const QString &file);
    bool busy() const;
    // "Kopia": the shown entry as a new entry of its library, opened and stored.
    void copyShown();
    // "Zapisz": at once at scale 10, after "message26" at scale 4. With wait the store
    // finishes before save returns (the entry is read again right after).
    void save(bool wait = false);
    // The zoom switch (after "message25" when the layout changed).
    void toggleZoom();
    // A control of the page by object name, for the window's tests.
    template <typename T> T *control(const char *name) const { return findChild<T *>(name); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The entry was stored with its thumbnail (the list refreshes its row).
    void stored(const QString &section);
    // "Zamknij" on the page: back to the list.
    void backToList();
    // Another template was chosen in "Szablon".
    void templateChosen(const QString &section);
    // "Pomoc" (the help topic of the button named).
    void helpRequested(const QString &button);

private:
    void fitToolColumn();
    QWidget *buildFields();
    QWidget *buildAreaTools();
    void buildOverlayPages(QWidget *pages);
    QSpinBox *spin(const char *name, int low, int high);
    // The page without an entry: a note on the surface, the entry's tools disabled.
    void showNoEntry();
    void showEntryFields();
    void readPageFields();
    void showAreaFields();
    void readAreaFields();
    void readOverlayFields();
    void showOverlayFields();
    void afterAreaChange();
    void markChanged();
    bool ask(const char *key, const char *text);
    // Runs work (giving a Value) on a worker behind the waiting panel, then use(value) on
    // the UI thread while the same entry is shown; a failure is logged and shown.
    template <typename Value, typename Work, typename Use> void runPick(const char *where, Work work, Use use);
    void tell(const char *key, const char *text);

    AdminUi &m_ui;
    const AdminForm &m_form;
    FormModel &m_model;
    std::unique_ptr<EditorEntry> m_entry;
    DesignSurface *m_surface = nullptr;
    QWidget *m_tools = nullptr;
    QScrollArea *m_toolScroll = nullptr;
    bool m_showing = false; // the program fills the fields: no change is marked
    std::map<std::string, QSpinBox *> m_spins;
    std::map<std::string, ColourButton *> m_colours;
    QComboBox *m_templates = nullptr;
    QComboBox *m_printers = nullptr;
    QCheckBox *m_active = nullptr;
    QCheckBox *m_cutWidth = nullptr;
    QLineEdit *m_paper = nullptr;
    QLineEdit *m_picture = nullptr;
    QLineEdit *m_background = nullptr;
    QLineEdit *m_opis = nullptr;
    QLineEdit *m_captionText = nullptr;
    FontButton *m_captionFont = nullptr;
    QLineEdit *m_logoFile = nullptr;
    QCheckBox *m_logoProportion = nullptr;
    QCheckBox *m_signatureShow = nullptr;
    QCheckBox *m_codeShow = nullptr;
    FontButton *m_codeFont = nullptr;
    QLineEdit *m_id = nullptr;
    QLineEdit *m_maskId = nullptr;
    QLineEdit *m_titleId = nullptr;
    QLabel *m_sizeLabel = nullptr;
    std::vector<QWidget *> m_entryControls; // enabled only while an entry is shown
    WaitPanel *m_wait = nullptr;
};

} // namespace velano::admin
