/*
 * Holds the settings window's logic over a plain model of its controls, with window and dialog
 * work handed to an AdminUi. formCreate must run first: it builds every page and control in the
 * model and fixes the mode from the application title, and the mode then picks the caption, which
 * pages show, help topics, the product for the print limit and which control edits a setting.
 * valueOf and setValue turn control states into text and back for the command line, and setValue
 * marks the settings as changed. formClose, pageChanged and the language and counter actions read
 * and write settings directly or through the ui.
 */
#include "admin_form.h"

#include "field_text.h"
#include "form_controls.h"
#include "langtext.h"
#include "log.h"
#include "paths.h"
#include "settings.h"
#include "settings_batch.h"
#include "text.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace velano::admin {
namespace {

// The boxes that show one setting on the "Kamera" and the "Canon" page.
const std::map<std::string, std::string> kPairedBoxes = {
    {"CheckBox16_", "CheckBox16"}, {"CheckBox16", "CheckBox16_"},   {"CheckBox24_", "CheckBox24"},
    {"CheckBox24", "CheckBox24_"}, {"ALCheckBox5_", "ALCheckBox5"}, {"ALCheckBox5", "ALCheckBox5_"},
};

// Help topic numbers of a button: helpTopic takes the mirror number in mirror mode and the booth
// number otherwise.
struct HelpTopics {
    int mirror;
    int booth;
};
const std::map<std::string, HelpTopics> kHelpTopics = {
    {"ALButton5", {10, 10}},  {"ALButton17", {10, 10}}, {"ALButton8", {20, 20}},  {"ALButton9", {20, 30}},
    {"ALButton6", {30, 40}},  {"ALButton20", {30, 40}}, {"ALButton25", {30, 40}}, {"ALButton11", {40, 70}},
    {"ALButton12", {50, 80}}, {"ALButton7", {50, 50}},  {"ALButton10", {60, 60}},
};

// Setting keys in the same order as the fields count_e, count_s, count_f and count_w, so index i
// pairs a key with its field when loading.
const char *kSendCounterKeys[] = {"count_email", "count_sms", "count_face", "count_www"};

// A Both page shows in either mode, a Mirror page only in mirror mode, and any other mode only
// outside it; for example Mirror with mirror false gives (true == false), which is false.
bool shownIn(PageMode mode, bool mirror)
{
    return mode == PageMode::Both || (mode == PageMode::Mirror) == mirror;
}

} // namespace

// Keeps a reference only, so the ui must outlive the form.
AdminForm::AdminForm(AdminUi &ui) : m_ui(ui) {}

bool isAccessCode(const std::string &control)
{
    return control == "Edit2" || control == "Edit2_" || control == repeatOf("Edit2") || control == repeatOf("Edit2_");
}

// Mirror mode answers kBoothProduct; this is the product passed to the gate and to the
// printed-count write.
std::string AdminForm::product() const
{
    return m_mirror ? kBoothProduct : kSisterProduct;
}

// Page controls get their page names as items first, so indexIn can later find a page's position
// in its control.
void AdminForm::formCreate(const std::string &applicationTitle)
{
    // The page structure first, then every control in creation order.
    for (const char *control : {kTopPageControl, kGeneralPageControl, "PageControl4", "PageControl5", "PageControl6",
                                kPatternDetailPageControl})
        m_model.add(control).items = pagesOf(control);
    for (const PageSpec &page : formPages())
        m_model.add(page.name).text = page.caption;
    for (const ControlSpec &spec : formControls()) {
        ControlState &state = m_model.add(spec.name);
        state.items = spec.items;
        if (spec.kind == ControlKind::Label || spec.kind == ControlKind::Button)
            state.text = spec.caption;
        // A check list gets one mark per item, so valueOf and setValue can index the marks by item
        // position.
        if (spec.kind == ControlKind::CheckList)
            state.itemChecked.assign(spec.items.size(), false);
    }
    m_model.at(kTopPageControl).visible = false; // until the gate accepts
    // The model starts with no unsaved changes, so closing before any edit offers no save.
    m_model.setSettingsChanged(false);
    m_model.setPatternsChanged(false);

    addtolog("Start Admin");
    m_mirror = containsNoCase(applicationTitle, "velano");
    if (m_mirror) {
        m_caption = "Velano -  Ustawienia";
        text("Label101") = "Velano";
        m_helpFileName = "_velano.chm";
    } else {
        m_caption = "Tomsel - Ustawienia";
        text("Label101") = "Tomsel";
        m_helpFileName = "_tomsel.chm";
    }

    for (const PageSpec &page : formPages())
        m_model.at(page.name).visible = shownIn(page.mode, m_mirror);
    // The code tab shows only when show_code_tab is on; a missing key reads as "0" and hides it.
    m_model.at("TabSheet12").visible = isOn(getfieldbyini("show_code_tab", "0"));
    // The Canon page's live-view options belong to the sister product's pages.
    for (const ControlSpec &spec : formControls())
        if (spec.page == "TabSheet23" && spec.group == "Podgląd live view")
            m_model.at(spec.name).visible = !m_mirror;
    // This box is hidden in both modes.
    m_model.at("ALCheckBox4e").visible = false;

    // The inner pages start on the mode's own variant of the page, found by its position in the
    // control's page list.
    m_model.at(kGeneralPageControl).itemIndex =
        indexIn(pagesOf(kGeneralPageControl), m_mirror ? "TabSheet21_" : "TabSheet21");
    m_model.at("PageControl4").itemIndex = indexIn(pagesOf("PageControl4"), m_mirror ? "TabSheet4_" : "TabSheet4");
    m_model.at(kTopPageControl).itemIndex = 0;
    m_model.at("PageControl5").itemIndex = 0;
    m_model.at("PageControl6").itemIndex = 0;
    m_model.at(kPatternDetailPageControl).itemIndex = 0;
}

bool AdminForm::formClose()
{
    // Settings are saved before patterns; a failed settings save returns false before the patterns
    // are stored or the cameras released. Answering No drops the changes and closes.
    if (m_model.settingsChanged() || m_model.patternsChanged()) {
        if (ask("message75", "Czy zapisać ustawienia")) {
            if (m_model.settingsChanged() && !saveSettings())
                return false;
            if (m_model.patternsChanged())
                m_ui.storePatterns(m_model);
        }
    }
    try {
        m_ui.releaseCameras();
    } catch (...) {
        // A camera that fails while being released must not keep the window open.
    }
    addtolog("Stop Admin");
    return true;
}

void AdminForm::pageChanged(const std::string &page)
{
    // Select the page in its page control, so the model says what the window shows.
    for (const PageSpec &spec : formPages())
        if (spec.name == page)
            m_model.at(spec.pageControl).itemIndex = indexIn(pagesOf(spec.pageControl), page);
    // The counters are read again on every page change, which replaces any edit in those fields
    // and their loaded text.
    loadSendCounters();

    std::string entered = page;
    // When the entered page holds the general page control, the camera choice follows the inner
    // page it shows; an index of -1 or past the end keeps the outer page name.
    if (innerPageControl(page) == kGeneralPageControl) {
        const ControlState &inner = m_model.at(kGeneralPageControl);
        if (inner.itemIndex >= 0 && inner.itemIndex < static_cast<int>(inner.items.size()))
            entered = inner.items[inner.itemIndex];
    }
    if (entered == "TabSheet22" || entered == "TabSheet23")
        m_ui.startCamera(entered, m_model);
}

void AdminForm::changeAdminLanguage()
{
    const auto folders = adminLanguageFolders();
    const int index = m_model.at("cobadmlang").itemIndex;
    // An index with no matching folder (for example -1, or more names than folders) writes
    // nothing, but the window is still translated below.
    if (index >= 0 && index < static_cast<int>(folders.size())) {
        setfieldbyini("language_admin", folders[index], false);
        // Stored now: a later save keeps it unless the selection changes again.
        m_loadedValue["language_admin"] = folders[index];
        m_loadedValue["language_admin.index"] = std::to_string(index);
    }
    // The mirror product's admin texts are always Polish.
    m_adminFolder = m_mirror ? "lang_pol_admin" : configuredAdminFolder();
    // The charset depends only on whether the folder name contains "rus" in any case.
    m_adminCharset = containsNoCase(m_adminFolder, "rus") ? 204 : 238;
    // The translation replaces item texts only, so the combo boxes keep what the operator
    // selected (their stored values are not read again).
    m_ui.translateWindow(m_adminFolder, m_model);
    m_ui.adminLanguageChanged();
}

void AdminForm::loadSendCounters()
{
    static const char *fields[] = {"count_e", "count_s", "count_f", "count_w"};
    for (int i = 0; i < 4; ++i) {
        // Recording the shown text as loaded means edited() reports these fields unchanged until
        // the operator types.
        text(fields[i]) = std::to_string(parseInt(getfieldbyini(kSendCounterKeys[i], "0")));
        m_loadedText[fields[i]] = text(fields[i]);
    }
}

void AdminForm::resetSendCounters()
{
    // All four zeros go out in one apply.
    SettingsBatch batch;
    for (const char *key : kSendCounterKeys)
        batch.set(kOptionsSection, key, "0");
    batch.apply();
    for (const char *field : {"count_e", "count_s", "count_f", "count_w"}) {
        // The fields are cleared to empty rather than "0", and their loaded text as well, so
        // edited() stays false for them.
        text(field).clear();
        m_loadedText[field].clear();
    }
}

void AdminForm::resetPrintedCount()
{
    // Both products' printed fields are cleared, but only the current mode's product is written.
    text("rsSuperEdit25_").clear();
    text("rsSuperEdit25").clear();
    setfieldbyini("opcje03", "max0print", true, kOptions, true, product(), true);
}

int AdminForm::helpTopic(const std::string &buttonName) const
{
    auto it = kHelpTopics.find(buttonName);
    // A button without a topic answers 0, which helpPath treats as no help.
    if (it == kHelpTopics.end())
        return 0;
    return m_mirror ? it->second.mirror : it->second.booth;
}

std::string AdminForm::helpPath(const std::string &buttonName) const
{
    const int topic = helpTopic(buttonName);
    if (topic == 0)
        return {};
    return resolvePath(m_adminFolder + "/help/hs" + std::to_string(topic) + ".htm").string();
}

void AdminForm::showHelp(const std::string &buttonName)
{
    const std::string path = helpPath(buttonName);
    if (path.empty())
        return;
    // A missing page is only logged; the ui is still asked to open it.
    if (!std::filesystem::exists(path))
        addtolog("file not found: " + path);
    m_ui.openHelp(path);
}

std::string AdminForm::controlFor(const CatalogueEntry &entry) const
{
    const std::string &own = m_mirror ? entry.mirrorControl : entry.boothControl;
    // The mode's own control is preferred, then the other mode's; when both are empty the result
    // is "".
    return own.empty() ? (m_mirror ? entry.boothControl : entry.mirrorControl) : own;
}

std::string AdminForm::valueOf(const std::string &control) const
{
    const ControlSpec *spec = findControl(control);
    const ControlState &state = m_model.at(control);
    // A control without a spec answers its text.
    if (!spec)
        return state.text;
    switch (spec->kind) {
    case ControlKind::CheckBox:
        return state.checked ? "1" : "0";
    case ControlKind::ComboBox:
    case ControlKind::RadioGroup:
        return std::to_string(state.itemIndex);
    case ControlKind::CheckList: {
        // Example: items 0 and 2 checked give "0,2"; none checked gives "".
        std::string joined;
        for (size_t i = 0; i < state.itemChecked.size(); ++i)
            if (state.itemChecked[i])
                joined += (joined.empty() ? "" : ",") + std::to_string(i);
        return joined;
    }
    case ControlKind::PasswordEdit:
        // The access code is a secret: only its length shows, as in the window.
        if (isAccessCode(control))
            return std::string(state.text.size(), '*');
        return state.text;
    default:
        return state.text;
    }
}

void AdminForm::setValue(const std::string &control, const std::string &value)
{
    const ControlSpec *spec = findControl(control);
    // A name must be both in the control list and in the model; otherwise nothing changes.
    if (!spec || !m_model.has(control))
        throw std::invalid_argument("no control named " + control);
    ControlState &state = m_model.at(control);
    const auto bad = [&] { return std::invalid_argument("value does not fit " + control + ": " + value); };
    switch (spec->kind) {
    case ControlKind::CheckBox:
        if (value != "1" && value != "0")
            throw bad();
        state.checked = value == "1";
        // The twin box takes the same state, so both pages show one setting alike.
        if (auto twin = kPairedBoxes.find(control); twin != kPairedBoxes.end())
            m_model.at(twin->second).checked = state.checked;
        break;
    case ControlKind::ComboBox:
    case ControlKind::RadioGroup: {
        const int index = parseInt(value, -2);
        // Rejects out-of-range indexes and any value with surrounding blanks, such as " 1".
        if (index < 0 || index >= static_cast<int>(state.items.size()) || trim(value) != value)
            throw bad();
        state.itemIndex = index;
        break;
    }
    case ControlKind::CheckList: {
        // Marks are built fresh, so unnamed items end unchecked; a bad index throws before the
        // list is assigned, leaving it as it was. An empty value clears every mark.
        std::vector<bool> marks(state.items.size(), false);
        size_t start = 0;
        while (!value.empty() && start <= value.size()) {
            // Example "0,2": the first field ends at the comma (1) and gives 0; start becomes 2,
            // no comma follows, so the end is the size 3 and gives 2; start becomes 4 and the loop
            // stops.
            const size_t comma = std::min(value.find(',', start), value.size());
            const int index = parseInt(value.substr(start, comma - start), -1);
            if (index < 0 || index >= static_cast<int>(marks.size()))
                throw bad();
            marks[index] = true;
            start = comma + 1;
        }
        state.itemChecked = marks;
        break;
    }
    case ControlKind::TimeEdit: {
        const size_t colon = value.find(':');
        const int hours = colon == std::string::npos ? -1 : parseInt(value.substr(0, colon), -1);
        const int minutes = colon == std::string::npos ? -1 : parseInt(value.substr(colon + 1), -1);
        // Needs "hours:minutes" with hours 0 to 23 and minutes 0 to 59; the text is kept as given,
        // not reformatted.
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
            throw bad();
        state.text = value;
        break;
    }
    case ControlKind::PasswordEdit:
        // The mask read back from valueOf() leaves the code as it is.
        if (isAccessCode(control) && value == valueOf(control))
            break;
        state.text = value;
        // A script sets the code once: its repeat follows.
        if (control == "Edit2" || control == "Edit2_")
            text(repeatOf(control)) = value;
        break;
    default:
        state.text = value;
    }
    // Each value that fits marks the settings changed, even one equal to the old value; a value
    // that does not fit throws before this.
    m_model.setSettingsChanged(true);
}

bool AdminForm::edited(const std::string &control) const
{
    auto it = m_loadedText.find(control);
    // A control with no recorded loaded text counts as edited.
    return it == m_loadedText.end() || it->second != m_model.at(control).text;
}

std::string AdminForm::message(const std::string &key, const std::string &defaultText) const
{
    // Texts come from the current admin language folder, falling back to defaultText.
    return getlangtext(m_adminFolder, key, defaultText);
}

bool AdminForm::ask(const std::string &key, const std::string &defaultText)
{
    // True when the operator answered Yes.
    return m_ui.showMessage(key, message(key, defaultText), true);
}

void AdminForm::tell(const std::string &key, const std::string &defaultText)
{
    m_ui.showMessage(key, message(key, defaultText), false);
}

} // namespace velano::admin
