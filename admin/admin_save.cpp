// The save of every setting ("Zapisz").
#include "admin_form.h"

#include "field_text.h"
#include "form_controls.h"
#include "gallery_upload.h"
#include "langtext.h"
#include "money.h"
#include "settings.h"
#include "settings_batch.h"
#include "text.h"

#include <algorithm>
#include <stdexcept>

namespace velano::admin {
namespace {

// Text with a colon is read as hours and minutes, so "7:30" gives 7*60+30 = 450. Text without a
// colon is read as whole hours, so "2" gives 120.
int minutesOf(const std::string &time)
{
    const size_t colon = time.find(':');
    if (colon == std::string::npos)
        return parseInt(time) * 60;
    return parseInt(time.substr(0, colon)) * 60 + parseInt(time.substr(colon + 1));
}

} // namespace

// The checks run in order, and the first one that fails tells the operator its keyed message and
// returns false. saveSettings calls this before building any batch, so a refused check writes
// nothing at all.
bool AdminForm::validate()
{
    // A new access code counts only when typed the same twice.
    const std::string code = m_mirror ? "Edit2_" : "Edit2";
    // Both fields are compared as exact text, so two empty fields pass. repeatOf names the field
    // that holds the repeat.
    if (text(code) != text(repeatOf(code))) {
        tell("kodpowtorz", "Kod administracyjny i jego powtórzenie różnią się");
        return false;
    }
    // The mirror's operator sees neither "Platnosci" nor the booth's "Szczegółowe": what
    // those pages hold (say a "config.ini" with prices the booth copy wrote) must not
    // refuse every save with a message about fields that cannot be seen or mended.
    if (m_mirror)
        return true;
    // Prices: no extra price without a base price, nothing negative.
    const long long base = roundedHundredths(text("rsSuperEdit2_"));
    // Prices are compared in whole hundredths after rounding. A negative base price alone makes
    // the whole price list invalid.
    bool pricesValid = base >= 0;
    // Every extra price is checked, even after one has already failed. With a base of 0, any extra
    // of 1 hundredth or more fails: a base "0" with cena1 "0.01" gives an extra of 1 and refuses
    // the save.
    for (const char *field : {"cena1", "cena2", "cena3", "cena4", "cena5", "cena6"}) {
        const long long extra = roundedHundredths(text(field));
        if (extra < 0 || (base == 0 && extra >= 1))
            pricesValid = false;
    }
    if (!pricesValid) {
        tell("message11", "Niepoprawny cennik");
        return false;
    }
    // Only 1, 2 or 3 shots are accepted.
    const int shots = parseInt(text("rsSuperEdit26"), 0);
    if (shots < 1 || shots > 3) {
        tell("message14", "Niepoprawna \"Ilość ujęć dla ID\"");
        // The field is reset before refusing, so the operator sees a valid count but has to press
        // save again to store it.
        text("rsSuperEdit26") = "3";
        return false;
    }
    // At least one of the three service boxes has to be ticked.
    if (!checked("CheckBox27") && !checked("CheckBox25") && !checked("CheckBox3")) {
        tell("message31", "Nie wybrano usługi");
        return false;
    }
    return true;
}

bool AdminForm::saveSettings()
{
    if (!validate())
        return false;

    // Every setting written through the batch reaches the settings at once when apply runs. The
    // steps after apply write on their own, outside the batch.
    SettingsBatch batch;
    saveLanguages(batch);
    // saveEntry skips entries that belong to the other mode and keys that have their own step. One
    // of those keys is url_sms, which runs saveSms and may set m_smsPasswordToStore.
    for (const CatalogueEntry &entry : catalogue())
        saveEntry(entry, batch);
    saveTimerCap(batch);
    batch.apply();
    // The password is written only after the batch has been applied. It is then reset, so a later
    // save writes it again only when saveSms sets it anew.
    if (m_smsPasswordToStore) {
        setfieldbyini("pass_sms", *m_smsPasswordToStore, true, kOptionsSection);
        m_smsPasswordToStore.reset();
    }

    // Scrambled values, each checked by reading it back.
    for (const CatalogueEntry &entry : catalogue())
        if (entry.stored == Stored::Encoded)
            saveEmailPassword(entry);
    // The current value is read with the same arguments as the write, and it is written only when
    // it differs, so an unchanged value causes no write.
    const auto writeRegistry = [this](const char *key, const char *def, const std::string &value) {
        if (getfieldbyini(key, def, true, kOptions, true, product(), true) != value)
            setfieldbyini(key, value, true, kOptions, true, product(), true);
    };
    // With the "_" suffix, the mirror page's copy of each field is read, for example "Edit2_".
    const std::string suffix = m_mirror ? "_" : "";
    writeRegistry("passd", "7259", text("Edit2" + suffix));
    // The count is stored inside a word: a field holding "2" stores "max2print".
    writeRegistry("opcje01", "max0print", "max" + std::to_string(parseInt(text("rsSuperEdit21" + suffix))) + "print");
    writeRegistry("opcje02", "max0on", checked("CheckBox23" + suffix) ? "max1on" : "max0on");

    // saveLanguages has already turned an unset index into 0 when the combo has items. An index
    // beyond the booth folder list skips saving the text styles.
    const ControlState &styles = m_model.at("combo_lang");
    const auto folders = boothLanguageFolders();
    if (styles.itemIndex >= 0 && styles.itemIndex < static_cast<int>(folders.size()))
        m_ui.saveTextStyles(folders[styles.itemIndex], m_model);
    // A failed autostart write only tells the operator. The save itself still counts as done and
    // returns true.
    if (!m_mirror && !m_ui.writeAutostart(checked("ALCheckAutorun")))
        tell("message78", "Uruchom przy starcie - wymagane uprawnienia \"run as admin\" dla TomselAdmin i Tomsel");

    // What is stored is what the fields now show.
    for (auto &[control, loaded] : m_loadedText)
        loaded = m_model.at(control).text;
    // The unsaved-changes flag is cleared here. The window sets it again on the next operator
    // edit.
    m_model.setSettingsChanged(false);
    return true;
}

// The admin language, booth language and offered language list go into the batch. Each keeps its
// stored value unless its control differs from the state recorded at load. At the end, combo_lang
// is given a default index.
void AdminForm::saveLanguages(SettingsBatch &batch)
{
    // A selection the operator left alone keeps the stored value, even one the lists lack.
    const auto chosen = [&](const std::string &key, const char *combo, const std::vector<std::string> &folders) {
        const int index = m_model.at(combo).itemIndex;
        std::string value = m_loadedValue[key];
        // A change is detected by comparing the combo index, as text, with the index recorded at
        // load under key + ".index". For example, loaded "2" and current 2 keeps the stored
        // folder, while current 3 stores folders[3] if it exists. A changed index outside the list
        // also keeps the stored value.
        if (std::to_string(index) != m_loadedValue[key + ".index"] && index >= 0 &&
            index < static_cast<int>(folders.size()))
            value = folders[index];
        if (!value.empty()) // a key missing and left alone stays missing
            batch.set(kOptionsSection, key, value);
    };
    chosen("language_admin", "cobadmlang", adminLanguageFolders());
    chosen("language", "coblang", boothLanguageFolders());

    // The list is rebuilt only when the checked state differs from the one recorded at load under
    // "languagelist.checked".
    std::string offered = m_loadedValue["languagelist"];
    if (valueOf("conbolanglist") != m_loadedValue["languagelist.checked"]) {
        const auto folders = boothLanguageFolders();
        const ControlState &list = m_model.at("conbolanglist");
        offered.clear();
        // Checked folders are joined with ";" in list order: with folders A, B, C and items 0 and
        // 2 checked, the result is "A;C". The walk stops at the shorter of the two lists. Unlike
        // the two selections, the list is always set, even when empty.
        for (size_t i = 0; i < list.itemChecked.size() && i < folders.size(); ++i)
            if (list.itemChecked[i])
                offered += (offered.empty() ? "" : ";") + folders[i];
    }
    batch.set(kOptionsSection, "languagelist", offered);

    // With no selection and at least one item, the first item is chosen, so the text-style step in
    // saveSettings has a language to save.
    ControlState &styles = m_model.at("combo_lang");
    if (styles.itemIndex < 0 && !styles.items.empty())
        styles.itemIndex = 0;
}

// Entries go through three stages: a mode filter, then skipping keys owned by other steps, then
// special cases for a few keys. Every other entry stores the value from savedValue.
void AdminForm::saveEntry(const CatalogueEntry &entry, SettingsBatch &batch)
{
    // MirrorMode entries are saved only in mirror mode, BoothMode entries only outside it, Always
    // entries in both, and Never entries in neither.
    switch (entry.save) {
    case SaveWhen::Never:
        return;
    case SaveWhen::MirrorMode:
        if (!m_mirror)
            return;
        break;
    case SaveWhen::BoothMode:
        if (m_mirror)
            return;
        break;
    case SaveWhen::Always:
        break;
    }
    const std::string &key = entry.key;
    if (entry.stored == Stored::Registry || entry.stored == Stored::Encoded || key == "language_admin" ||
        key == "language" || key == "languagelist" || key == "ButComON" || key == "user_sms" || key == "pass_sms")
        return; // written by their own steps
    // All three SMS fields are saved by saveSms, which is why user_sms and pass_sms are skipped
    // above.
    if (key == "url_sms") {
        saveSms(batch);
        return;
    }
    const std::string control = controlFor(entry);
    if (control.empty())
        return; // "min" and "TimerCap32" are kept by the load and by saveTimerCap
    // The time is stored as minutes: "22:15" gives 1335.
    if (key == "offtime") {
        batch.set(entry.section, key, std::to_string(minutesOf(text(control))));
        return;
    }
    // One three-position combo is spread over two keys. Index 0 or none stores 0/0, index 1 stores
    // 1/0, and index 2 stores 1/1. This is why ButComON is skipped above.
    if (key == "but_start") {
        const int index = m_model.at(control).itemIndex;
        batch.set(kOptionsSection, "but_start", index >= 1 ? "1" : "0");
        batch.set(kOptionsSection, "ButComON", index == 2 ? "1" : "0");
        return;
    }
    // The item's text is stored, not its index. With no valid selection, the skin value from the
    // load is kept.
    if (key == "skin") {
        const ControlState &combo = m_model.at(control);
        const bool selected = combo.itemIndex >= 0 && combo.itemIndex < static_cast<int>(combo.items.size());
        batch.set(kOptionsSection, key, selected ? combo.items[combo.itemIndex] : m_loadedValue["skin"]);
        return;
    }
    if (key == "delay_odlicz" && control == entry.mirrorControl) {
        // The mirror page only switches the countdown; left alone, the number stays.
        const std::string stored = getfieldbyini(key, entry.defaultValue);
        // The box is compared with whether the stored number is above 0. Only a flip writes
        // anything, and then it writes "1" or "0": a stored "5" stays while the box is ticked, but
        // becomes "0" once it is cleared.
        if (checked(control) == (parseInt(stored) > 0))
            return;
        batch.set(kOptionsSection, key, checked(control) ? "1" : "0");
        return;
    }
    const std::string value = savedValue(entry, control);
    // Counts shared between controls also receive whether the operator edited this control.
    if (entry.sharedCount)
        batch.setCount(entry.section, key, value, edited(control));
    else
        batch.set(entry.section, key, value);
}

// Turns a control's state into the text stored for it, by the entry's storage kind. Two keys are
// matched by name first and override that kind.
std::string AdminForm::savedValue(const CatalogueEntry &entry, const std::string &control) const
{
    const ControlState &state = m_model.at(control);
    const std::string &key = entry.key;
    // old_mig stores "1" only for index 1. wyb_color_tlo is the reverse, storing "1" only for
    // index 0.
    if (key == "old_mig")
        return state.itemIndex == 1 ? "1" : "0";
    if (key == "wyb_color_tlo")
        return state.itemIndex == 0 ? "1" : "0";
    switch (entry.stored) {
    case Stored::Flag:
        return state.checked ? "1" : "0";
    case Stored::Integer:
    case Stored::SectionInteger:
        return std::to_string(parseInt(state.text));
    // Hundredths are rounded here but truncated for section values, so the two kinds can differ by
    // one hundredth for the same text.
    case Stored::Hundredths:
        return std::to_string(roundedHundredths(state.text));
    case Stored::SectionHundredths:
        return std::to_string(truncatedHundredths(state.text));
    case Stored::Index:
        // No selection (-1) is stored as 0.
        return std::to_string(std::max(state.itemIndex, 0));
    case Stored::Special: { // save_sub, the booth page's countdown start
        const ControlSpec *spec = findControl(control);
        // For Special entries the control's kind decides: an index for choice controls, a whole
        // number for number edits, and otherwise the raw text.
        if (spec && (spec->kind == ControlKind::ComboBox || spec->kind == ControlKind::RadioGroup))
            return std::to_string(std::max(state.itemIndex, 0));
        if (spec && spec->kind == ControlKind::NumberEdit)
            return std::to_string(parseInt(state.text));
        return state.text;
    }
    case Stored::Decimal:
        // The text is parsed and formatted again, so the stored form follows formatDecimal rather
        // than what was typed.
        return formatDecimal(parseDecimal(state.text));
    default:
        return state.text;
    }
}

void AdminForm::saveSms(SettingsBatch &batch)
{
    // The fields of the page the operator works on count.
    const std::string url = m_mirror ? "Edit16i" : "Edit16";
    const std::string user = m_mirror ? "Edit17i" : "Edit17";
    const std::string pass = m_mirror ? "Edit18i" : "Edit18";
    // An empty or blank URL or user is replaced, in the field itself, by the catalogue default, so
    // the page shows what gets stored.
    for (const auto &[control, key] : {std::pair{url, "url_sms"}, std::pair{user, "user_sms"}}) {
        if (trim(text(control)).empty())
            text(control) = findEntry(kOptionsSection, key)->defaultValue;
        batch.set(kOptionsSection, key, text(control));
    }
    // The password is stored encrypted after the batch, as the e-mail passwords are.
    const std::string typed = text(pass);
    // A blank password stores the default. A field still showing the mask means no new password,
    // so nothing is stored. Any other text is hashed. In both storing cases the field is set back
    // to the mask.
    if (trim(typed).empty()) {
        m_smsPasswordToStore = findEntry(kOptionsSection, "pass_sms")->defaultValue;
        text(pass) = kMaskedSms;
    } else if (typed != kMaskedSms) {
        // The gateway takes the lower-case hexadecimal MD5 of the password.
        m_smsPasswordToStore = sharing::md5Hex(typed);
        text(pass) = kMaskedSms;
    }
}

// Four outcomes are possible. A field cleared by the operator erases the stored password. An
// empty, unedited field or one still showing the mask writes nothing. Any other text is stored
// with the encoding flag and replaced by the mask.
void AdminForm::saveEmailPassword(const CatalogueEntry &entry)
{
    const std::string control = controlFor(entry);
    std::string &field = text(control);
    if (field.empty()) {
        // Cleared by the operator: the stored password goes.
        if (edited(control))
            setfieldbyini(entry.key, "", false, entry.section);
    } else if (field != kMaskedEmail) {
        setfieldbyini(entry.key, field, true, entry.section);
        field = kMaskedEmail;
    }
}

// With all three boxes cleared, 0 is stored. With any box ticked, a stored value below 5 becomes
// 40 and any other value is left alone: a stored "3" becomes "40", while "60" is kept. The check
// reads the settings file, not the batch.
void AdminForm::saveTimerCap(SettingsBatch &batch)
{
    const std::string radio = m_mirror ? "RadioGroup1_" : "RadioGroup1";
    if (m_model.at(radio).itemIndex == 1)
        return; // with the Canon camera the key is left alone
    if (!checked("CheckBox24") && !checked("ALCheckBox5") && !checked("CheckBox16_"))
        batch.set(kOptionsSection, "TimerCap32", "0");
    else if (parseInt(getfieldbyini("TimerCap32", "40")) < 5)
        batch.set(kOptionsSection, "TimerCap32", "40");
}

} // namespace velano::admin
