#pragma once

#include "admin_form.h"
#include "autostart.h"
#include "keyboard_layout.h"
#include "settings_page.h"
#include "operator_guard.h"
#include "url_opener.h"

#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QTabWidget;

namespace velano::admin {

class CameraPages;
class GadgetsPage;
class HelpWindow;
class PatternPages;
class TextStylesPage;

// The operator's settings window (`TForm1`): a thin view over AdminForm. It creates a
// widget for every control of the form, shows the model's state in them, writes the
// operator's edits back (marking the settings as changed) and forwards the buttons and
// page changes. Messages are information boxes named by their language key; the keypad
// gate is the shared operator's keypad.
class AdminWindow final : public QWidget, public AdminUi {
    Q_OBJECT
public:
    // applicationTitle picks the product ("VelanoAdmin": the mirror booth).
    AdminWindow(const std::string &applicationTitle, std::unique_ptr<UrlOpener> opener, QWidget *parent = nullptr);
    ~AdminWindow() override;

    AdminForm &form() { return m_form; }
    // A top or inner page control by name ("PageControl1"), or null.
    QTabWidget *pageControl(const std::string &name) const;
    // Makes a page current in its page control and the page controls above it, as the
    // operator would by clicking the tabs.
    void showPage(const std::string &pageName);

    // AdminUi
    bool showMessage(const std::string &key, const std::string &text, bool yesNo) override;
    bool runGate(const std::string &languageFolder, const std::string &product) override;
    void closeSoon() override;
    // The help page in the admin's own help window.
    void openHelp(const std::string &path) override;
    HelpWindow *helpWindow() const { return m_help; }
    // The booth program's autostart entry (writeBoothAutostart).
    bool writeAutostart(bool on) override;
    void translateWindow(const std::string &adminLanguageFolder, FormModel &model) override;
    // Replaces the desktop's autostart layer (tests record with a fake).
    void setAutostart(std::unique_ptr<Autostart> autostart) { m_autostart = std::move(autostart); }
    // Replaces the keyboard layout layer of "Strona kodowa" (tests record with a fake).
    void setKeyboardLayout(std::unique_ptr<KeyboardLayout> keyboard) { m_keyboard = std::move(keyboard); }
    // The styles and translations of the "Napisy" page.
    void loadTextStyles(const std::string &languageFolder, FormModel &) override;
    void saveTextStyles(const std::string &languageFolder, const FormModel &) override;
    void adminLanguageChanged() override;
    // "Gadżety": the sticker categories and their pictures.
    void loadGadgets(const std::string &thingsFolder, FormModel &) override;
    GadgetsPage *gadgetsPage() const { return m_gadgets; }
    TextStylesPage *textStylesPage() const { return m_textStyles; }
    // The pattern pages "Tła i Ramki".
    void loadPrinterNames(FormModel &) override;
    void loadPatternLibrary(FormModel &) override;
    void loadPatternList(FormModel &) override;
    void storePatterns(FormModel &) override;
    PatternPages *patternPages() const { return m_patterns; }
    // The camera test pages "Kamera" and "Canon".
    void startCamera(const std::string &page, FormModel &) override;
    void releaseCameras() override;
    CameraPages *cameraPages() const { return m_cameras; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPages();
    void askPrinterSupplies(); // the printing group's supplies, off the UI thread
    QWidget *buildAboutPage(QWidget *parent);
    void bindControls();
    void pressButton(const std::string &name);
    void operatorEdited(const std::string &name);
    void pageControlChanged(const std::string &pageControl, int index);
    void openAboutLink(const std::string &label);
    // "Strona kodowa" chose a character set: the keyboard follows; when the window
    // closes the operator's own layout comes back.
    void switchKeyboard(int charsetIndex);
    void restoreKeyboard();
    // Shows the whole model in the widgets.
    void refresh();
    void showSavedNote();
    // Runs one core operation at the window's boundary: a failure is logged and shown.
    void guarded(const char *what, const std::function<void()> &operation)
    {
        widgets::runGuarded(this, what, operation);
    }

    AdminForm m_form;
    std::unique_ptr<UrlOpener> m_opener;
    std::unique_ptr<Autostart> m_autostart = makeAutostart();
    std::unique_ptr<KeyboardLayout> m_keyboard = makeKeyboardLayout();
    ControlViews m_views;
    std::map<std::string, QTabWidget *> m_pageControls;
    QString m_caption; // the window caption in the admin language, once translated
    QLabel *m_waitLabel = nullptr;
    QLabel *m_gateLabel = nullptr; // shown behind the keypad
    PatternPages *m_patterns = nullptr;
    CameraPages *m_cameras = nullptr;
    TextStylesPage *m_textStyles = nullptr;
    GadgetsPage *m_gadgets = nullptr;
    HelpWindow *m_help = nullptr;
    QLabel *m_savedNote = nullptr;
    QTimer m_savedNoteTimer;
    QTranslator m_qtTranslator;

    bool m_activated = false;
    bool m_closing = false;
};

} // namespace velano::admin
