/*
 * Builds the Qt settings window from the form's page and control specs and connects every widget
 * to the AdminForm. Operator edits, button presses and tab changes are passed to the form; edits
 * are first read from the widget into the form's model. refresh then redraws every widget, group
 * and tab from that model, so the model is the one state both sides share. The remaining methods
 * do the screen work the form calls for, such as messages, the access gate, translation, text
 * styles, cameras, keyboard layout, autostart and help. The load and the gate run once, after the
 * window first shows. Closing passes through the form's formClose.
 */
#include "admin_window.h"

#include "admin_language_file.h"
#include "booth_autostart.h"
#include "camera_pages.h"
#include "window_translator.h"
#include "control_widgets.h"
#include "field_text.h"
#include "gadgets_page.h"
#include "help_window.h"
#include "langtext.h"
#include "log.h"
#include "passclose_dialog.h"
#include "password_gate.h"
#include "paths.h"
#include "pattern_detail_page.h"
#include "pattern_list_page.h"
#include "pattern_pages.h"
#include "settings.h"
#include "operator_guard.h"
#include "text.h"
#include "text_styles_page.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QFont>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <set>
#include <stdexcept>

namespace velano::admin {
namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// The buttons that run the main save ("Zapisz" of the settings pages).
const std::set<std::string> kSaveButtons = {"Button6", "ALButton15", "ALButton2", "ALButton18", "Button24", "Button49"};
// pressButton checks the save buttons first, then these reset buttons. These two are the
// printed-count resets on the two products' pages.
const std::set<std::string> kPrintedCountResets = {"Button32", "ALButton21"};
const char *kSendCountersReset = "ALButton22";

// The labels of "O programie" that open something, and where they lead.
const std::map<std::string, QString> kAboutLinks = {
    {"Label103", QString()}, // the change list, a file of the installation
    {"Label107", "https://www.velano.example/"},
    {"Label108", "https://www.velano.example/zglos-problem"},
    {"Labelwsparciewww", "https://www.velano.example/wsparcie"},
    {"Label106", "https://www.velano.example/pomoc-zdalna"},
};

// Where a page control sits when it is not the inner page control of a top page.
const std::map<std::string, std::string> kNestedPageControls = {{kPatternDetailPageControl, "TntTabSheet1"}};

// What the pages that later versions fill hold for now, in the operator's words.
QString noteOf(const std::string &page)
{
    // These notes go to the listed settings pages through buildSettingsPage. Any other page gets
    // an empty note.
    static const std::map<std::string, QString> notes = {
        {"TabSheet7", "Tu ustawisz napis na zdjęciu: treść, czcionkę, kolor i położenie."},
        {"TabSheet8", "Tu wybierzesz obraz logo i jego miejsce na zdjęciu."},
        {"TabSheet9", "Tu wybierzesz tło, które leży pod zdjęciami w przezroczystych polach ramki."},
        {"TabSheet10", "Tu ustawisz opis drukowany na zdjęciach do identyfikatorów."},
        {"TabSheet11", "Tu ustawisz miejsce podpisu gościa na zdjęciu. „Pokaż” włącza stronę podpisu dla tego wzoru."},
        {"TabSheet12", "Tu ustawisz kody drukowane na zdjęciu."},
    };
    auto it = notes.find(page);
    return it == notes.end() ? QString() : it->second;
}

} // namespace

// Pages have to exist before bindControls, which walks the views they fill. m_waitLabel is only
// set inside buildPages, so it can be added to the layout only after that call.
AdminWindow::AdminWindow(const std::string &applicationTitle, std::unique_ptr<UrlOpener> opener, QWidget *parent)
    : QWidget(parent), m_form(*this), m_opener(std::move(opener))
{
    setObjectName("TForm1");
    setMinimumSize(1024, 700);
    auto *layout = new QVBoxLayout(this);
    // The camera pages receive a callback to refresh, so their changes are redrawn from the model.
    m_cameras = new CameraPages(
        m_form, *this, m_views, [this] { refresh(); }, this);
    buildPages();
    layout->addWidget(m_waitLabel);
    m_gateLabel = new QLabel("Podaj kod administracyjny, aby zobaczyć ustawienia.", this);
    m_gateLabel->setObjectName("gateNote");
    m_gateLabel->setAlignment(Qt::AlignCenter);
    m_gateLabel->hide();
    layout->addWidget(m_gateLabel);
    // "Zapisano", for a few seconds after a save, over the window's top right corner.
    m_savedNote = new QLabel(this);
    m_savedNote->setObjectName("LabelSaved");
    m_savedNote->setProperty("tag", 2); // its text comes from the language texts, not the window's list
    m_savedNote->setStyleSheet("QLabel { background: #e3f4e1; color: #1d5a22; border: 1px solid #8cc08f; "
                               "border-radius: 4px; padding: 6px 14px; font-weight: bold; }");
    m_savedNote->hide();
    // The timer fires once, three seconds after each start. showSavedNote restarts it, so a second
    // save keeps the note up longer.
    m_savedNoteTimer.setSingleShot(true);
    m_savedNoteTimer.setInterval(3000);
    connect(&m_savedNoteTimer, &QTimer::timeout, m_savedNote, &QWidget::hide);
    layout->addWidget(m_pageControls.at(kTopPageControl), 1);
    bindControls();
    guarded("FormCreate", [&] { m_form.formCreate(applicationTitle); });
    // The mirror product's caption names it in Polish whatever the admin language file
    // says; the sister product takes its caption from the file.
    setProperty("tag", m_form.mirrorMode() ? 1 : 0);
    refresh();
}

AdminWindow::~AdminWindow()
{
    // A destructor may not let an exception out without ending the program, so any failure is
    // caught here.
    try {
        restoreKeyboard(); // a window destroyed without closing still gives the keyboard back
    } catch (...) {
        // Nothing to tell the operator any more: the window is gone.
    }
}

// Work goes in phases: all page controls, then the inner pages with the innermost first, then one
// holder per top page, and last the window's own controls.
void AdminWindow::buildPages()
{
    // Page controls first, each holding its pages; a page control nested in a page is
    // built before that page, so the page can take it in.
    auto tabsFor = [this](const std::string &name) {
        auto *tabs = new QTabWidget(this);
        tabs->setObjectName(qs(name));
        // All page controls except the top one use the flatter document mode.
        tabs->setDocumentMode(name != kTopPageControl);
        m_pageControls[name] = tabs;
        return tabs;
    };
    tabsFor(kTopPageControl);
    for (const PageSpec &top : formPages())
        if (top.pageControl == kTopPageControl)
            tabsFor(innerPageControl(top.name));
    for (const auto &[nested, host] : kNestedPageControls)
        tabsFor(nested);

    // The innermost pages first, so a hosting page finds its page control filled.
    std::vector<const PageSpec *> order;
    for (const PageSpec &page : formPages())
        if (kNestedPageControls.count(page.pageControl))
            order.push_back(&page);
    // Top pages are left out here. The holders made below add them once their inner page controls
    // are filled.
    for (const PageSpec &page : formPages())
        if (!kNestedPageControls.count(page.pageControl) && page.pageControl != kTopPageControl)
            order.push_back(&page);
    for (const PageSpec *page : order) {
        // A page receives an inner widget to show: the nested page control it hosts, or the
        // text-styles or gadgets page.
        QWidget *inner = nullptr;
        for (const auto &[nested, host] : kNestedPageControls)
            if (host == page->name)
                inner = m_pageControls.at(nested);
        if (page->name == "TabSheet24") {
            m_textStyles = new TextStylesPage(this);
            inner = m_textStyles;
        } else if (page->name == "TntTabSheet6") {
            m_gadgets = new GadgetsPage(this);
            inner = m_gadgets;
        }
        QTabWidget *tabs = m_pageControls.at(page->pageControl);
        QWidget *widget = nullptr;
        // Both pattern pages come from one PatternPages object, made on the first of them. It
        // takes the nested detail page control that was built in the first phase.
        if (page->name == "TntTabSheet2" || page->name == "TntTabSheet1") {
            // "Tła i Ramki": the pattern pages, with the layout editor's page control.
            if (!m_patterns) {
                m_patterns = new PatternPages(*this, m_form, m_pageControls.at(kPatternDetailPageControl), tabs);
                connect(m_patterns, &PatternPages::showPage, this,
                        widgets::guardedSlot(this, "ShowPage",
                                             [this](const QString &name) { showPage(name.toStdString()); }));
                connect(m_patterns, &PatternPages::closeRequested, this, &QWidget::close);
            }
            widget = page->name == "TntTabSheet2" ? static_cast<QWidget *>(m_patterns->listPage())
                                                  : static_cast<QWidget *>(m_patterns->detailPage());
            widget->setObjectName(qs(page->name));
        } else if ((widget = m_cameras->build(page->name, tabs))) {
            // "Kamera" and "Canon": the camera test pages.
        } else {
            widget = page->name == "TabSheet6"
                         ? buildAboutPage(tabs)
                         : buildSettingsPage(page->name, noteOf(page->name), inner, m_views, tabs);
        }
        // Within each page control, tabs follow the order of formPages.
        tabs->addTab(widget, qs(page->caption));
    }
    QTabWidget *top = m_pageControls.at(kTopPageControl);
    for (const PageSpec &page : formPages()) {
        if (page.pageControl != kTopPageControl)
            continue;
        // Each top page is a holder widget around its inner page control, with no margins.
        auto *holder = new QWidget(top);
        holder->setObjectName(qs(page.name));
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pageControls.at(innerPageControl(page.name)));
        top->addTab(holder, qs(page.caption));
    }

    // Controls of the window itself (the label shown while the settings load).
    for (const ControlSpec &spec : formControls()) {
        // Controls with no page belong to the window itself.
        if (!spec.page.empty())
            continue;
        QWidget *widget = makeControlWidget(spec, this);
        m_views[spec.name] = ControlView{&spec, widget, nullptr, nullptr};
        if (spec.name == "Label_czekaj") {
            m_waitLabel = static_cast<QLabel *>(widget);
            m_waitLabel->setAlignment(Qt::AlignCenter);
            QFont font = m_waitLabel->font();
            font.setPointSize(font.pointSize() + 4);
            m_waitLabel->setFont(font);
        }
    }
    // The constructor needs this label for its layout, so a form without it stops the window from
    // being built.
    if (!m_waitLabel)
        throw std::logic_error("the form has no label for the load");
}

// The about page's controls are laid out top to bottom in spec order. The title label is enlarged
// and followed by a version row and a short description.
QWidget *AdminWindow::buildAboutPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName("TabSheet6");
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 32, 40, 32);
    layout->setSpacing(10);
    for (const ControlSpec &spec : formControls()) {
        if (spec.page != "TabSheet6")
            continue;
        QWidget *widget = makeControlWidget(spec, page);
        m_views[spec.name] = ControlView{&spec, widget, nullptr, nullptr};
        auto *label = qobject_cast<QLabel *>(widget);
        if (spec.name == "Label101") {
            QFont font = widget->font();
            // The title's point size is doubled and made bold.
            font.setPointSize(font.pointSize() * 2);
            font.setBold(true);
            widget->setFont(font);
            widget->setProperty("tag", 2); // the product's name and version stay as they are
            layout->addWidget(widget);
            auto *versionRow = new QHBoxLayout();
            auto *version = new QLabel("Wersja", page);
            version->setObjectName("LabelVersion");
            versionRow->addWidget(version);
            auto *number = new QLabel(QStringLiteral(VELANO_VERSION), page);
            number->setObjectName("LabelVersionNumber");
            // The version number keeps its text when the window is translated.
            number->setProperty("tag", 2);
            versionRow->addWidget(number);
            versionRow->addStretch(1);
            layout->addLayout(versionRow);
            auto *about = new QLabel("Program ustawień fotobudki: wszystkie ustawienia, wzory zdjęć, aparat i "
                                     "kamera. Zmiany zapisane przyciskiem „Zapisz” fotobudka odczytuje przy "
                                     "następnym uruchomieniu.",
                                     page);
            about->setObjectName("LabelAbout");
            about->setWordWrap(true);
            layout->addWidget(about);
            layout->addSpacing(16);
            continue;
        }
        // Link labels react to link activation. refresh wraps their text in an anchor so there is
        // a link to activate.
        if (label && kAboutLinks.count(spec.name)) {
            label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
            label->setCursor(Qt::PointingHandCursor);
            const std::string name = spec.name;
            connect(label, &QLabel::linkActivated, this,
                    widgets::guardedSlot(this, "LabelClick", [this, name] { openAboutLink(name); }));
        }
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return page;
}

void AdminWindow::bindControls()
{
    // Each name is copied into control so that every lambda holds its own string. Controls that
    // are neither buttons nor setting editors are drawn but not bound.
    for (auto &[name, view] : m_views) {
        const std::string control = name;
        if (const int tag = controlTag(name))
            view.widget->setProperty("tag", tag);
        if (view.spec->kind == ControlKind::Button) {
            connect(static_cast<QPushButton *>(view.widget), &QPushButton::clicked, this,
                    widgets::guardedSlot(this, "ButtonClick", [this, control] { pressButton(control); }));
        } else if (editsSetting(view.spec->kind)) {
            onOperatorEdit(view.widget, *view.spec,
                           widgets::guardedSlot(this, "Change", [this, control] { operatorEdited(control); }));
        }
    }
    // An edit on the text-styles page marks the settings as changed but does not pass through the
    // model.
    connect(m_textStyles, &TextStylesPage::edited, this, [this] { m_form.model().setSettingsChanged(true); });
    connect(m_textStyles, &TextStylesPage::charsetChosen, this,
            widgets::guardedSlot(this, "ComboBoxCharset", [this](int index) { switchKeyboard(index); }));
    // The test sample comes from the Edit7 widget itself, not from the model.
    connect(m_textStyles, &TextStylesPage::testRequested, this, widgets::guardedSlot(this, "Test", [this] {
                const ControlView &sample = m_views.at("Edit7");
                ControlState state;
                readControlState(sample.widget, *sample.spec, state);
                m_textStyles->showSample(qs(state.text), m_form.adminCharset());
            }));
    // Every page control reports its changes under its own name.
    for (const auto &[name, tabs] : m_pageControls) {
        const std::string pageControl = name;
        connect(tabs, &QTabWidget::currentChanged, this,
                widgets::guardedSlot(this, "PageControlChange",
                                     [this, pageControl](int index) { pageControlChanged(pageControl, index); }));
    }
}

// add creates the model entry when it is missing, and the widget's state is read into it. The edit
// then marks the settings as changed and may trigger language work. A final refresh shows any
// follow-on changes the form made.
void AdminWindow::operatorEdited(const std::string &name)
{
    const ControlView &view = m_views.at(name);
    ControlState &state = m_form.model().add(name);
    readControlState(view.widget, *view.spec, state);
    if (view.spec->kind == ControlKind::CheckBox) // its paired box follows
        guarded("setValue", [&] { m_form.setValue(name, state.checked ? "1" : "0"); });
    m_form.model().setSettingsChanged(true);
    // An index outside the booth folder list shows the styles for an empty folder name.
    if (name == "combo_lang") {
        const auto folders = boothLanguageFolders();
        const int index = state.itemIndex;
        guarded("LoadTextStyles", [&] {
            m_textStyles->showLanguage(index >= 0 && index < static_cast<int>(folders.size()) ? folders[index] : "");
        });
    } else if (name == "cobadmlang" || name == "coblang") {
        guarded("ChangeAdminLanguage", [this] { m_form.changeAdminLanguage(); });
    }
    refresh();
}

// Checks go in order: the save buttons, then the captions "Zamknij" and "Pomoc", then named resets
// and the paper button, and last the camera buttons.
void AdminWindow::pressButton(const std::string &name)
{
    const ControlSpec &spec = *m_views.at(name).spec;
    if (kSaveButtons.count(name)) {
        bool saved = false;
        guarded("SaveSettings", [&] { saved = m_form.saveSettings(); });
        // The note shows only when saveSettings returns true, that is, when validation passed.
        if (saved)
            showSavedNote();
    } else if (spec.caption == "Zamknij") {
        // No refresh follows, since the window is closing.
        close();
        return;
    } else if (spec.caption == "Pomoc") {
        guarded("Pomoc", [&] { m_form.showHelp(name); });
    } else if (name == kSendCountersReset) {
        guarded("Reset", [this] { m_form.resetSendCounters(); });
    } else if (kPrintedCountResets.count(name)) {
        guarded("Reset", [this] { m_form.resetPrintedCount(); });
    } else if (name == "ButtonPaperFromPrinter" || name == "ButtonPaperFromPrinter_") {
        guarded("PaperFromPrinter", [this] { m_form.setPaperFromPrinter(); });
    } else {
        // The camera tests of the "Kamera" and "Canon" pages.
        guarded(spec.caption.c_str(), [&] {
            // A button that no branch and no camera page handles raises an error under its
            // caption.
            if (!m_cameras->press(name))
                throw std::logic_error("\"" + spec.caption + "\": nieznany przycisk.");
        });
    }
    refresh();
}

void AdminWindow::pageControlChanged(const std::string &pageControl, int index)
{
    const std::vector<std::string> pages = pagesOf(pageControl);
    // An index outside the page list, such as -1, is ignored.
    if (index < 0 || index >= static_cast<int>(pages.size()))
        return;
    // The index is kept in the model so that refresh can restore it.
    m_form.model().add(pageControl).itemIndex = index;
    if (m_patterns && pages[index] == "TntTabSheet1")
        guarded("OpenEntry", [this] { m_patterns->openSelected(); });
    // Only the top and general page controls tell the form which page is now shown.
    if (pageControl == kTopPageControl || pageControl == kGeneralPageControl) {
        const std::string &page = pages[index];
        guarded("PageControl1Change", [&] { m_form.pageChanged(page); });
        refresh();
    }
}

// Works recursively. The top page that holds this page's page control is shown first, then the
// page hosting a nested page control, and last the page itself. An unknown name throws
// invalid_argument.
void AdminWindow::showPage(const std::string &pageName)
{
    for (const PageSpec &page : formPages()) {
        if (page.name != pageName)
            continue;
        // The pages holding this page's page control come first.
        for (const PageSpec &top : formPages())
            if (top.pageControl == kTopPageControl && innerPageControl(top.name) == page.pageControl)
                showPage(top.name);
        auto nested = kNestedPageControls.find(page.pageControl);
        if (nested != kNestedPageControls.end())
            showPage(nested->second);
        const std::vector<std::string> pages = pagesOf(page.pageControl);
        const auto at = std::find(pages.begin(), pages.end(), pageName) - pages.begin();
        m_pageControls.at(page.pageControl)->setCurrentIndex(static_cast<int>(at));
        return;
    }
    throw std::invalid_argument("no page " + pageName);
}

// These four hand the form's pattern calls to the pattern pages, and the model argument goes
// unused.
void AdminWindow::loadPrinterNames(FormModel &)
{
    m_patterns->loadPrinterNames();
}

void AdminWindow::loadPatternLibrary(FormModel &)
{
    m_patterns->loadPatternLibrary();
}

void AdminWindow::loadPatternList(FormModel &)
{
    m_patterns->loadPatternList();
}

void AdminWindow::storePatterns(FormModel &)
{
    m_patterns->storePatterns();
}

// Returns null for an unknown name.
QTabWidget *AdminWindow::pageControl(const std::string &name) const
{
    auto it = m_pageControls.find(name);
    return it == m_pageControls.end() ? nullptr : it->second;
}

void AdminWindow::refresh()
{
    const FormModel &model = m_form.model();
    setWindowTitle(m_caption.isEmpty() ? qs(m_form.caption()) : m_caption);
    std::map<QWidget *, bool> groupShown;
    for (auto &[name, view] : m_views) {
        if (!model.has(name))
            continue;
        const ControlState &state = model.at(name);
        // Controls without a model entry are not redrawn.
        showControlState(view.widget, *view.spec, state);
        auto link = kAboutLinks.find(name);
        if (link != kAboutLinks.end()) {
            auto *label = static_cast<QLabel *>(view.widget);
            // The link anchor is added after the model's text has been shown.
            label->setText("<a href=\"#\">" + label->text().toHtmlEscaped() + "</a>");
        }
        view.widget->setVisible(state.visible);
        if (view.label)
            view.label->setVisible(state.visible);
        if (view.group)
            groupShown[view.group] = groupShown[view.group] || state.visible;
    }
    for (const auto &[group, shown] : groupShown)
        group->setVisible(shown);

    for (const auto &[name, tabs] : m_pageControls) {
        // The blocker stops these index changes from reaching pageControlChanged and so the form's
        // pageChanged.
        const QSignalBlocker blocker(tabs);
        const std::vector<std::string> pages = pagesOf(name);
        for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
            bool visible = true;
            if (model.has(pages[i])) {
                visible = model.at(pages[i]).visible;
            } else {
                const PageMode mode = std::find_if(formPages().begin(), formPages().end(), [&](const PageSpec &p) {
                                          return p.name == pages[i];
                                      })->mode;
                // A page without a model entry follows its mode: Both always shows, Mirror shows
                // only in mirror mode, and the other modes only outside it.
                visible = mode == PageMode::Both || (mode == PageMode::Mirror) == m_form.mirrorMode();
            }
            tabs->setTabVisible(i, visible);
        }
        if (model.has(name)) {
            const ControlState &state = model.at(name);
            // The model's index is used only when that tab is visible.
            if (state.itemIndex >= 0 && state.itemIndex < tabs->count() && tabs->isTabVisible(state.itemIndex))
                tabs->setCurrentIndex(state.itemIndex);
        }
        // When the current tab is hidden, the first visible tab is chosen instead.
        if (!tabs->isTabVisible(tabs->currentIndex()))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) {
                    tabs->setCurrentIndex(i);
                    break;
                }
    }
    QTabWidget *top = m_pageControls.at(kTopPageControl);
    // Without a model entry, the pages show only once the gate has been passed.
    top->setVisible(model.has(kTopPageControl) ? model.at(kTopPageControl).visible : m_form.gateAccepted());
}

// The result is true only for Yes, so a box with only OK always returns false. The message text
// goes through adminText with the admin charset.
bool AdminWindow::showMessage(const std::string &key, const std::string &text, bool yesNo)
{
    QMessageBox box(QMessageBox::Information, windowTitle(), qs(adminText(text, m_form.adminCharset())),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, this);
    box.setObjectName(qs(key));
    return box.exec() == QMessageBox::Yes;
}

void AdminWindow::translateWindow(const std::string &adminLanguageFolder, FormModel &model)
{
    // Qt's own texts (the Yes and No of the questions, the file dialogs) in the same language.
    const char *qtLanguage = containsNoCase(adminLanguageFolder, "pol")   ? "pl"
                             : containsNoCase(adminLanguageFolder, "rus") ? "ru"
                             : containsNoCase(adminLanguageFolder, "ger") ? "de"
                                                                          : "en";
    // The old translator is removed first, so a failed load leaves none installed.
    QCoreApplication::removeTranslator(&m_qtTranslator);
    if (m_qtTranslator.load(QString("qtbase_") + qtLanguage, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qtTranslator);
    // refresh uses this caption as the window title when it is not empty.
    m_caption = translateWidgets(*this, adminLanguageFolder, m_form.adminCharset(), &model);
}

void AdminWindow::loadTextStyles(const std::string &languageFolder, FormModel &model)
{
    m_textStyles->showLanguage(languageFolder);
    m_textStyles->setTranslationsShown(isOn(getfieldbyini("Trans", "0")));
    m_textStyles->showSample(qs(model.at("Edit7").text), m_form.adminCharset());
}

void AdminWindow::saveTextStyles(const std::string &languageFolder, const FormModel &)
{
    // The page is reloaded only for a different folder, so saving the language already shown keeps
    // any unsaved edits on the page.
    if (languageFolder != m_textStyles->folder())
        m_textStyles->showLanguage(languageFolder);
    m_textStyles->save();
}

void AdminWindow::loadGadgets(const std::string &, FormModel &)
{
    // The stickers live where the booth's drawing page reads them ("patterns/icons").
    m_gadgets->load();
}

void AdminWindow::adminLanguageChanged()
{
    if (m_patterns)
        m_patterns->listPage()->showToggleCaption();
}

void AdminWindow::switchKeyboard(int charsetIndex)
{
    const LayoutChange change = m_keyboard->switchTo(keyboardLayoutOfIndex(charsetIndex));
    // Only a non-empty note from the layout switch is logged.
    if (!change.note.empty())
        addtolog(change.note);
}

void AdminWindow::restoreKeyboard()
{
    const LayoutChange change = m_keyboard->restore();
    if (!change.note.empty())
        addtolog(change.note);
}

bool AdminWindow::writeAutostart(bool on)
{
    // saveSettings tells the operator when this returns false.
    return writeBoothAutostart(*m_autostart, on);
}

bool AdminWindow::runGate(const std::string &languageFolder, const std::string &product)
{
    // The pages stay as hidden as the gate state leaves them. Only a dialog result of 1 counts as
    // accepted.
    refresh(); // the pages stay hidden while the gate asks
    m_gateLabel->show();
    widgets::PassCloseDialog gate({PasswordGate::Copy::Admin, product, languageFolder, false}, this);
    const bool accepted = gate.run() == 1;
    m_gateLabel->hide();
    return accepted;
}

void AdminWindow::startCamera(const std::string &page, FormModel &)
{
    m_cameras->start(page);
}

void AdminWindow::releaseCameras()
{
    m_cameras->release();
}

void AdminWindow::closeSoon()
{
    // The close comes one second later and still passes through closeEvent.
    QTimer::singleShot(1000, this, &QWidget::close);
}

void AdminWindow::openHelp(const std::string &path)
{
    // The help pages are local HTML: a window of the admin shows them, which needs no
    // desktop browser (one that refuses to run as root, as the admin may).
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->showPage(qs(path));
}

void AdminWindow::showSavedNote()
{
    m_savedNote->setText(
        qs(adminText(getlangtext(m_form.adminLanguageFolder(), "zapisano", "Zapisano"), m_form.adminCharset())));
    m_savedNote->adjustSize();
    // The note sits 16 px from the right edge and 8 px from the top, raised above the pages.
    m_savedNote->move(width() - m_savedNote->width() - 16, 8);
    m_savedNote->show();
    m_savedNote->raise();
    m_savedNoteTimer.start();
}

void AdminWindow::openAboutLink(const std::string &label)
{
    // An empty address means the change list, found through resolvePath. A missing file is logged
    // and nothing opens.
    const QString &address = kAboutLinks.at(label);
    if (!address.isEmpty()) {
        m_opener->open(QUrl(address));
        return;
    }
    const std::filesystem::path changes = resolvePath("zmiany.txt");
    if (std::filesystem::exists(changes))
        m_opener->open(QUrl::fromLocalFile(qs(changes.string())));
    else
        addtolog("file not found: " + changes.string());
}

void AdminWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_activated limits this to the first show. The zero-delay timer runs the load only after the
    // show event has finished.
    if (m_activated)
        return;
    m_activated = true;
    // The load and the gate run once the window is on screen, as on activation.
    QTimer::singleShot(0, this, [this] {
        guarded("FormActivate", [this] { m_form.formActivate(); });
        // The printing group shows what the booth's printer reports, once the pages show;
        // asked on a worker, since a network printer that is off answers only at its
        // time-out and the window must not wait for it.
        if (m_form.gateAccepted())
            askPrinterSupplies();
        refresh();
    });
}

void AdminWindow::askPrinterSupplies()
{
    // The watcher is a child of the window and is deleted later once its result has been shown.
    auto *watcher = new QFutureWatcher<PrinterSupplies>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        guarded("PrinterSupplies", [this, watcher] { m_form.showPrinterSupplies(watcher->result()); });
        watcher->deleteLater();
        refresh();
    });
    // The query holds its own share of the printer layer: nothing of the window is touched
    // off its thread, and a window closed meanwhile leaves it nothing to reach.
    watcher->setFuture(QtConcurrent::run(m_form.printerSuppliesQuery()));
}

void AdminWindow::closeEvent(QCloseEvent *event)
{
    // After formClose has allowed the close, a later close is accepted without asking again, for
    // example the one from closeSoon.
    if (m_closing) {
        event->accept();
        return;
    }
    // A save offered on closing that fails its checks keeps the window open.
    bool close = true;
    guarded("FormClose", [&] { close = m_form.formClose(); });
    m_closing = close;
    if (close) {
        // The keyboard layout is restored only when the window really closes.
        guarded("FormClose", [this] { restoreKeyboard(); });
        event->accept();
    } else
        event->ignore();
    refresh();
}

} // namespace velano::admin
