// The load of every setting into the window's controls (window activation).
#include "admin_form.h"

#include "field_text.h"
#include "form_controls.h"
#include "inifile.h"
#include "langtext.h"
#include "log.h"
#include "money.h"
#include "paths.h"
#include "print_limit.h"
#include "settings.h"
#include "text.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace velano::admin {
namespace {

// Keys loaded by a step of their own rather than in catalogue order.
const std::set<std::string> kOwnStep = {
    "passd",         "offtime",        "min",           "canon",         "opcje01", "opcje02", "opcje03",
    "CanonTv",       "language_admin", "language",      "languagelist",  "skin",    "Trans",   "things",
    "show_code_tab", "CHROMEKEY_SOFT", "CHROMEKEY_LOW", "CHROMEKEY_UPP", "Cena",    "Cena1",   "Cena2",
    "Cena3",         "Cena4",          "Cena5",         "Cena6",         "PortCom", "PortPay", "print_once_typ",
    "ButComON",
};

std::string timeText(int minutes)
{
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return two(minutes / 60) + ":" + two(minutes % 60);
}

// A value of a counter or coin section: read directly, nothing written back.
std::string sectionValue(const CatalogueEntry &entry)
{
    const std::string stored = IniFile(resolvePath("config.ini")).read(entry.section, entry.key);
    return stored.empty() ? entry.defaultValue : stored;
}

} // namespace

void AdminForm::mark()
{
    addtolog("Linia " + std::to_string(++m_mark));
}

void AdminForm::formActivate()
{
    // The platform may activate the window again after a dialog: load and ask once.
    if (m_activated)
        return;
    m_activated = true;
    addtolog("FormActivate");
    bool reachedGate = false;
    try {
        loadSettings();
        reachedGate = true;
        // Step 13: the pages appear only behind the operator's code.
        mark();
        m_model.at("Label_czekaj").visible = false;
        mark();
        m_gateAccepted = m_ui.runGate(m_adminFolder, product());
        if (m_gateAccepted)
            m_model.at(kTopPageControl).visible = true;
        else
            m_ui.closeSoon();
        // Step 14: the style previews show the sample text (the "Napisy" page draws them).
        mark();
        m_loaded = true;
        mark();
    } catch (const std::exception &e) {
        addtolog(std::string("Active: ") + e.what());
        if (!reachedGate)
            m_model.at(kTopPageControl).visible = false;
    }
}

namespace {

// Writes the defaults of every missing plain key in one locked write: the reads below
// would each write their own, and a fresh installation would be rewritten once per key.
void prefillDefaults()
{
    IniFile(resolvePath("config.ini")).update([](IniDocument &doc) {
        for (const CatalogueEntry &entry : catalogue()) {
            const bool plain = entry.stored != Stored::Encoded && entry.stored != Stored::Registry &&
                               entry.stored != Stored::SectionInteger && entry.stored != Stored::SectionHundredths &&
                               entry.key != "pass_sms";
            if (!plain || !entry.readAtLoad || entry.defaultValue.empty() || entry.section != kOptionsSection)
                continue;
            if (trim(doc.value(entry.section, entry.key).value_or("")).empty())
                doc.setValue(entry.section, entry.key, escapeLineBreaks(entry.defaultValue));
        }
    });
}

} // namespace

void AdminForm::loadSettings()
{
    prefillDefaults();
    // 1. The admin language: always Polish for the mirror product.
    mark();
    m_adminFolder = m_mirror ? "lang_pol_admin" : configuredAdminFolder();
    m_adminCharset = containsNoCase(m_adminFolder, "rus") ? 204 : 238;
    m_ui.translateWindow(m_adminFolder, m_model);
    mark();

    // 2. Languages and the gadget folder.
    mark();
    loadLanguages();
    mark();
    m_thingsFolder = getfieldbyini("things", "things\\");
    if (!m_thingsFolder.empty() && m_thingsFolder.back() != '\\' && m_thingsFolder.back() != '/')
        m_thingsFolder += '\\';

    // 3. Printers of the system for the layout page.
    mark();
    m_ui.loadPrinterNames(m_model);

    // 4. Chroma key, prices, ports, the "print at once" action.
    mark();
    for (const char *key : {"CHROMEKEY_SOFT", "CHROMEKEY_LOW", "CHROMEKEY_UPP"})
        loadEntry(*findEntry(kOptionsSection, key));
    mark();
    for (const char *key :
         {"Cena", "PortCom", "PortPay", "Cena1", "Cena2", "Cena3", "Cena4", "Cena5", "Cena6", "print_once_typ"})
        loadEntry(*findEntry(kOptionsSection, key));

    // 5. Pattern library counts, counters and coin channels.
    mark();
    m_ui.loadPatternLibrary(m_model);
    mark();
    for (const CatalogueEntry &entry : catalogue())
        if (entry.sharedCount && entry.section != kOptionsSection)
            loadEntry(entry);
    mark();
    for (const CatalogueEntry &entry : catalogue())
        if (entry.section == kCoinSection)
            loadEntry(entry);

    // 6. The remaining "options" keys in catalogue order, gadgets, skins.
    mark();
    for (const CatalogueEntry &entry : catalogue())
        if (entry.section == kOptionsSection && entry.readAtLoad && !kOwnStep.count(entry.key))
            loadEntry(entry);
    mark();
    m_ui.loadGadgets(m_thingsFolder, m_model);
    mark();
    loadSkins();

    // 7. The pattern list.
    mark();
    m_ui.loadPatternList(m_model);

    // 8 to 12: print limit, closing time, access codes, camera, text styles.
    mark();
    loadPrintLimit();
    mark();
    mark();
    loadClosingTime();
    mark();
    loadAccessCodes();
    mark();
    loadCameraType();
    mark();
    const ControlState &language = m_model.at("combo_lang");
    std::string folder;
    const auto folders = boothLanguageFolders();
    if (language.itemIndex >= 0 && language.itemIndex < static_cast<int>(folders.size()))
        folder = folders[language.itemIndex];
    getfieldbyini("Trans", "0");
    m_ui.loadTextStyles(folder, m_model);
    mark();
    const std::string tv = getfieldbyini("CanonTv", "");
    text("Edit3") = tv;
    m_model.at("CheckBox17").checked = !tv.empty();
}

void AdminForm::loadLanguages()
{
    // The admin program's own languages.
    const auto adminNames = splitList(getfieldbyini("language_admin_opis", "Polski;Angielski"));
    const auto adminFolders = adminLanguageFolders();
    // The window may follow the system's language while the key is missing.
    const std::string storedAdminLanguage = storedOption("language_admin");
    const std::string adminLanguage = storedAdminLanguage.empty() ? getwindowslang("_admin") : storedAdminLanguage;
    ControlState &admin = m_model.at("cobadmlang");
    admin.items = adminNames;
    admin.itemIndex = adminNames.empty()
                          ? -1
                          : std::min(indexIn(adminFolders, adminLanguage, 0), static_cast<int>(adminNames.size()) - 1);
    // A missing key is saved as the folder the window speaks (the mirror's is always Polish).
    m_loadedValue["language_admin"] = storedAdminLanguage.empty() ? m_adminFolder : storedAdminLanguage;
    m_loadedValue["language_admin.index"] = std::to_string(admin.itemIndex);

    // The booth's languages: the interface language and those offered to guests.
    const auto names = splitList(getfieldbyini("languagelist_opis", "Polski;Angielski"));
    const auto folders = boothLanguageFolders();
    // The booth speaks to its guests in the installation's language whatever the system
    // says: a missing key reads, and is saved, as the booth's own default.
    const std::string language = getfieldbyini("language", kBoothDefaultLanguage);
    const std::string offered = getfieldbyini("languagelist", kBoothDefaultLanguage);
    m_loadedValue["language"] = language;
    m_loadedValue["languagelist"] = offered;
    ControlState &booth = m_model.at("coblang");
    booth.items = names;
    booth.itemIndex = names.empty() ? -1 : std::min(indexIn(folders, language, 0), static_cast<int>(names.size()) - 1);
    m_loadedValue["language.index"] = std::to_string(booth.itemIndex);
    ControlState &list = m_model.at("conbolanglist");
    list.items = names;
    list.itemChecked.assign(names.size(), false);
    for (size_t i = 0; i < names.size() && i < folders.size(); ++i)
        list.itemChecked[i] = !folders[i].empty() && offered.find(folders[i]) != std::string::npos;
    m_loadedValue["languagelist.checked"] = valueOf("conbolanglist");
    ControlState &styles = m_model.at("combo_lang");
    styles.items = names;
    styles.itemIndex = names.empty() ? -1 : 0;
}

void AdminForm::loadEntry(const CatalogueEntry &entry)
{
    std::string value;
    switch (entry.stored) {
    case Stored::SectionInteger:
    case Stored::SectionHundredths:
        value = sectionValue(entry);
        break;
    case Stored::Encoded:
        value = getfieldbyini(entry.key, entry.defaultValue, true, entry.section);
        break;
    default:
        // The SMS password is stored encrypted like the e-mail passwords.
        value = getfieldbyini(entry.key, entry.defaultValue, entry.key == "pass_sms", entry.section);
    }
    for (const std::string &control : {entry.mirrorControl, entry.boothControl})
        if (!control.empty())
            showValue(entry, control, value);
}

void AdminForm::showValue(const CatalogueEntry &entry, const std::string &control, const std::string &value)
{
    ControlState &state = m_model.at(control);
    const auto select = [&](int index) {
        state.itemIndex = index >= 0 && index < static_cast<int>(state.items.size()) ? index : 0;
    };
    const std::string &key = entry.key;
    if (key == "delay_odlicz") {
        // The mirror page switches the countdown on or off; the booth page sets its start.
        if (control == entry.mirrorControl)
            state.checked = parseInt(value) > 0;
        else
            state.text = std::to_string(parseInt(value));
    } else if (key == "but_start") {
        const bool hardware = isOn(getfieldbyini("ButComON", "0"));
        select(static_cast<int>(isOn(value)) + static_cast<int>(hardware));
    } else if (key == "old_mig") {
        select(value == "1" ? 1 : 0);
    } else if (key == "wyb_color_tlo") {
        select(value == "1" ? 0 : 1);
    } else if (key == "save_sub") {
        select(parseInt(value, 0));
    } else if (entry.stored == Stored::Encoded) {
        state.text = value.empty() ? "" : kMaskedEmail;
    } else if (key == "pass_sms") {
        state.text = kMaskedSms;
    } else {
        switch (entry.stored) {
        case Stored::Flag:
            state.checked = isOn(value);
            break;
        case Stored::Integer:
        case Stored::SectionInteger:
            state.text = std::to_string(parseInt(value));
            break;
        case Stored::Hundredths:
        case Stored::SectionHundredths:
            state.text = formatHundredths(parseInt(value));
            break;
        case Stored::Index:
            select(parseInt(value, 0));
            break;
        case Stored::Decimal:
            state.text = formatDecimal(parseDecimal(value));
            break;
        default:
            state.text = value;
        }
    }
    m_loadedText[control] = state.text;
}

void AdminForm::loadSkins()
{
    const std::string skin = getfieldbyini("skin", "demo");
    m_loadedValue["skin"] = skin;
    if (!m_mirror)
        return;
    ControlState &combo = m_model.at("skin_b");
    combo.items.clear();
    std::error_code error;
    for (const auto &item : std::filesystem::directory_iterator(resolvePath("patterns/lang_pol"), error))
        if (item.is_directory(error))
            combo.items.push_back(item.path().filename().string());
    std::sort(combo.items.begin(), combo.items.end());
    combo.itemIndex = indexIn(combo.items, skin, -1);
}

void AdminForm::loadPrintLimit()
{
    const auto read = [](const char *key, const char *def, const std::string &product) {
        return getfieldbyini(key, def, true, kOptions, true, product, true);
    };
    for (const std::string &product : {std::string(kBoothProduct), std::string(kSisterProduct)}) {
        const bool mirrorProduct = product == kBoothProduct;
        const std::string limit = read("opcje01", "max0print", product);
        const std::string on = read("opcje02", "max0on", product);
        const std::string printed = read("opcje03", "max0print", product);
        if (!mirrorProduct) {
            addtolog("opcje01: \"" + limit + "\"");
            addtolog("opcje02: \"" + on + "\"");
            addtolog("opcje03: \"" + printed + "\"");
        } else {
            addtolog("opcje03: \"" + printed + "\"");
        }
        const std::string suffix = mirrorProduct ? "_" : "";
        text("rsSuperEdit21" + suffix) = std::to_string(numberInMaxValue(limit));
        m_model.at("CheckBox23" + suffix).checked = on == "max1on";
        text("rsSuperEdit25" + suffix) = std::to_string(numberInMaxValue(printed));
    }
}

void AdminForm::loadClosingTime()
{
    int minutes = parseInt(getfieldbyini("offtime", "0"));
    if (getfieldbyini("min", "0") == "0") {
        // Older installations kept whole hours. Both keys change in one write, so the
        // booth never reads hours as minutes.
        minutes *= 60;
        const int converted = minutes;
        IniFile(resolvePath("config.ini")).update([converted](IniDocument &doc) {
            doc.setValue(kOptions, "min", "1");
            doc.setValue(kOptions, "offtime", std::to_string(converted));
        });
    }
    if (minutes > 1439 || minutes < 0)
        minutes = 0;
    text("rsSuperEdit8_") = timeText(minutes);
    text("rsSuperEdit8") = timeText(minutes);
}

void AdminForm::loadAccessCodes()
{
    text("Edit2") = getfieldbyini("passd", "7259", true, kOptions, true, kSisterProduct, true);
    text("Edit2_") = getfieldbyini("passd", "7259", true, kOptions, true, kBoothProduct, true);
    // A new code is typed twice; the stored one stands in both fields.
    text(repeatOf("Edit2")) = text("Edit2");
    text(repeatOf("Edit2_")) = text("Edit2_");
}

void AdminForm::loadCameraType()
{
    const bool canon = isOn(getfieldbyini("canon", "0"));
    m_model.at("RadioGroup1_").itemIndex = canon ? 1 : 0;
    m_model.at("RadioGroup1").itemIndex = canon ? 1 : 0;
    for (const char *button : {"Button12", "Button13", "Button14"})
        m_model.at(button).enabled = canon;
    for (const char *button : {"Button1", "Button10"})
        m_model.at(button).enabled = !canon;
}

} // namespace velano::admin
