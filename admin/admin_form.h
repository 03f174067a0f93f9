#pragma once

#include "catalogue.h"
#include "form_model.h"
#include "print_queues.h"
#include "printer_supplies.h"
#include "printers.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velano::admin {

class SettingsBatch;

// What the settings logic needs from outside: messages, the keypad and the work of the
// pages that other parts of the program own. The window implements it with dialogs and
// widgets; tests and the command line answer directly.
class AdminUi {
public:
    virtual ~AdminUi() = default;

    // Shows a language text (key and the text read for it) in an information box; with
    // yesNo the box has Yes and No buttons and the result is whether Yes was pressed.
    virtual bool showMessage(const std::string &key, const std::string &text, bool yesNo) = 0;
    // The operator's keypad for the product key; true when the code was accepted.
    virtual bool runGate(const std::string &languageFolder, const std::string &product) = 0;
    // The gate refused: the window closes itself after a second.
    virtual void closeSoon() = 0;

    // The work of the pages built elsewhere; a host without those pages (the command
    // line, a test) says so by doing nothing in its own override.
    // Window captions into the admin language (load step 1).
    virtual void translateWindow(const std::string &adminLanguageFolder, FormModel &) = 0;
    // The system's printer names for the layout page (load step 3).
    virtual void loadPrinterNames(FormModel &) = 0;
    // Pattern section counts and template list (step 5), pattern list (step 7).
    virtual void loadPatternLibrary(FormModel &) = 0;
    virtual void loadPatternList(FormModel &) = 0;
    // The gadget tiles of the "Gadżety" page from the things folder (step 6).
    virtual void loadGadgets(const std::string &thingsFolder, FormModel &) = 0;
    // The five text styles of a booth language: into the "Napisy" page, and back.
    virtual void loadTextStyles(const std::string &languageFolder, FormModel &) = 0;
    virtual void saveTextStyles(const std::string &languageFolder, const FormModel &) = 0;
    // The autostart entry of the booth product; false when it could not be written.
    virtual bool writeAutostart(bool on) = 0;
    // The window was translated into another admin language: captions that the pages set
    // themselves follow.
    virtual void adminLanguageChanged() = 0;
    // Store the edited pattern library (closing with unsaved pattern edits).
    virtual void storePatterns(FormModel &) = 0;
    // Entering the "Kamera" (web camera) or "Canon" page starts that page's camera.
    virtual void startCamera(const std::string &page, FormModel &) = 0;
    // Closing: stop and release whichever camera a page created; errors are swallowed.
    virtual void releaseCameras() = 0;
    // Opens a help page with the desktop's viewer.
    virtual void openHelp(const std::string &path) = 0;
};

// The field a new access code is typed again in ("Edit2" → "Edit2repeat").
inline std::string repeatOf(const std::string &codeControl)
{
    return codeControl + "repeat";
}
// The access code's fields of both products and their repeats (shown masked).
bool isAccessCode(const std::string &control);

// The settings window's logic over a plain model of its controls.
class AdminForm {
public:
    explicit AdminForm(AdminUi &ui);

    // Window creation: the mode from the application title (a title containing "velano"
    // in any case configures the mirror product, any other the sister product), captions,
    // page visibility, active pages. Every control of formControls() is created.
    void formCreate(const std::string &applicationTitle);
    // Window activation: loads every setting into its controls, then runs the gate.
    // Loads once; a later activation does nothing.
    void formActivate();
    // Validates and writes every setting. False (with the message shown and nothing
    // written) when a validation failed.
    bool saveSettings();
    // Closing: offers to save unsaved changes, releases the cameras, logs. False when the
    // operator chose to save and the save failed a validation: the window stays open so
    // the field the message names can be corrected.
    bool formClose();
    // The top page or the "Ogólne" inner page changed to this page.
    void pageChanged(const std::string &page);
    // The operator chose another admin language ("Język") or booth language ("Język
    // interface"): the admin language is stored at once and the window translated again.
    // The selections of the translated combo boxes are kept.
    void changeAdminLanguage();
    // "Reset" of the send counters (ALButton22).
    void resetSendCounters();
    // "Reset" of the printed count (Button32, ALButton21).
    void resetPrintedCount();
    // The printing group's supplies line and its "from the printer" button, from what the
    // booth's printer reports now; the button shows only where it reports its prints left.
    // loadPrinterSupplies blocks while the printer answers; the window asks on a worker and
    // shows the answer (the command line never asks).
    void loadPrinterSupplies();
    std::function<PrinterSupplies()> printerSuppliesQuery();
    void showPrinterSupplies(const PrinterSupplies &supplies);
    // The "from the printer" button: asks with the number the printer reports and sets
    // the paper counter only on yes. False when nothing was set.
    bool setPaperFromPrinter();
    // Replaces the printer layer the supplies are read from (tests use a fake).
    void setPrinters(std::unique_ptr<Printers> printers, std::unique_ptr<PrintQueues> queues);
    // "Pomoc": the topic of the button's page; 0 for a button that is not a help button.
    int helpTopic(const std::string &buttonName) const;
    // The help page of that topic: admin language folder + "/help/hs" + topic + ".htm".
    std::string helpPath(const std::string &buttonName) const;
    // Opens it through the ui; a missing page is logged as "file not found: " + path.
    void showHelp(const std::string &buttonName);

    // The window state.
    FormModel &model() { return m_model; }
    const FormModel &model() const { return m_model; }
    bool mirrorMode() const { return m_mirror; }
    // "Velano" in mirror mode, "Tomsel" in booth mode.
    std::string product() const;
    const std::string &caption() const { return m_caption; }
    const std::string &adminLanguageFolder() const { return m_adminFolder; }
    int adminCharset() const { return m_adminCharset; }
    const std::string &helpFileName() const { return m_helpFileName; }
    const std::string &thingsFolder() const { return m_thingsFolder; }
    bool loaded() const { return m_loaded; }
    bool gateAccepted() const { return m_gateAccepted; }

    // The control that edits a key in the current mode ("" when none).
    std::string controlFor(const CatalogueEntry &entry) const;
    // A control's value as the command line prints it: check boxes "1"/"0", combos and
    // radio groups their index, check lists the checked indexes joined by ",", other
    // controls their text.
    std::string valueOf(const std::string &control) const;
    // Sets a control from such a value as an operator would (a paired box follows);
    // std::invalid_argument when the value does not fit the control.
    void setValue(const std::string &control, const std::string &value);

private:
    // Load steps (admin_load.cpp).
    void loadSettings();
    void mark();
    void loadLanguages();
    void loadEntry(const CatalogueEntry &entry);
    void showValue(const CatalogueEntry &entry, const std::string &control, const std::string &value);
    void loadSkins();
    void loadPrintLimit();
    void loadClosingTime();
    void loadAccessCodes();
    void loadCameraType();
    void loadSendCounters();
    // Save steps (admin_save.cpp).
    bool validate();
    void saveLanguages(SettingsBatch &batch);
    void saveEntry(const CatalogueEntry &entry, SettingsBatch &batch);
    void saveSms(SettingsBatch &batch);
    void saveEmailPassword(const CatalogueEntry &entry);
    void saveTimerCap(SettingsBatch &batch);
    std::string savedValue(const CatalogueEntry &entry, const std::string &control) const;

    std::string &text(const std::string &control) { return m_model.at(control).text; }
    bool checked(const std::string &control) const { return m_model.at(control).checked; }
    // Whether a control still shows what the load put there.
    bool edited(const std::string &control) const;
    std::string message(const std::string &key, const std::string &defaultText) const;
    bool ask(const std::string &key, const std::string &defaultText);
    void tell(const std::string &key, const std::string &defaultText);

    AdminUi &m_ui;
    FormModel m_model;
    bool m_mirror = true;
    bool m_loaded = false;
    bool m_gateAccepted = false;
    std::string m_caption;
    std::string m_adminFolder = "lang_pol_admin";
    int m_adminCharset = 238;
    std::string m_helpFileName;
    std::string m_thingsFolder;
    bool m_activated = false;
    int m_mark = 0;
    // Values as loaded: by key for the settings whose control cannot show every stored
    // value (languages, skin), by control for the counts.
    std::map<std::string, std::string> m_loadedValue;
    std::map<std::string, std::string> m_loadedText;
    std::optional<std::string> m_smsPasswordToStore; // the digest saveSms chose, stored after the batch
    // Made on first use unless a test set them; shared with the window's worker that asks.
    std::shared_ptr<Printers> m_printers;
    std::shared_ptr<PrintQueues> m_queues;
    int m_printsLeft = -1; // what the printer last reported
};

} // namespace velano::admin
