/*
 * Builds a single static table of option entries. Each entry holds its section and key, a default,
 * how the value is stored and when it is saved, the control showing it on the mirror page and on
 * the booth page, a caption, and which programs read it. The page functions append rows in a fixed
 * order; that order is the catalogue's order and decides which entry a shared control maps to.
 * Lookups go by section and key, by control name through an index built once, or through the
 * ordered list of all control names.
 */
#include "catalogue.h"

#include "share_settings.h"
#include "text.h"

#include <algorithm>

#include <map>

namespace velano::admin {
namespace {

using S = Stored;
using W = SaveWhen;

// Reader descriptions put into the rows' last text column.
const char *kBooth = "booth";
const char *kBoothHelper = "booth, print helper";

struct Rows {
    std::vector<CatalogueEntry> list;

    // Rows added here go into the options section and are saved always unless told otherwise. The
    // reference returned lets a caller set further fields on that row.
    CatalogueEntry &add(std::string key, std::string def, Stored stored, std::string mirror, std::string booth,
                        std::string caption, std::string readers = "", SaveWhen save = W::Always)
    {
        list.push_back({kOptionsSection, std::move(key), std::move(def), true, stored, save, std::move(mirror),
                        std::move(booth), std::move(caption), std::move(readers)});
        return list.back();
    }
    CatalogueEntry &inSection(std::string section, std::string key, std::string def, Stored stored, std::string mirror,
                              std::string booth, std::string caption, std::string readers = "")
    {
        CatalogueEntry &entry = add(std::move(key), std::move(def), stored, std::move(mirror), std::move(booth),
                                    std::move(caption), std::move(readers));
        // The section is set after add(), so every other field is filled exactly as add() fills
        // it.
        entry.section = std::move(section);
        return entry;
    }
};

// Page "Ogólne": general settings and the visit flow.
void generalPage(Rows &r)
{
    r.add("passd", "7259", S::Registry, "Edit2_", "Edit2", "Kod administracyjny", "booth");
    r.add("TimeOut", "60", S::Integer, "rsSuperEdit6_", "rsSuperEdit6", "Czas bezczynności", kBooth);
    r.add("offtime", "0", S::Special, "rsSuperEdit8_", "rsSuperEdit8", "Godzina zamknięcia", kBooth);
    // "min" has no control on either page; it is kept only so the booth can read it.
    r.add("min", "0", S::Special, "", "", "", kBooth);
    // The mirror box shows and saves "Cursor" as well, so the box the operator sees works.
    r.add("Cursor", "1", S::Flag, "CheckBox5_", "CheckBox5", "Pokaż kursor", kBooth);
    r.add("sound_on", "0", S::Flag, "CheckBox18_", "CheckBox18", "Odtwarzaj dźwięki", kBooth);
    r.add("canon", "0", S::Index, "RadioGroup1_", "RadioGroup1", "Kamera / Canon", kBooth);
    r.add("StayOnTop", "1", S::Flag, "edStayOnTop", "", "Przykrywaj wyskakujące okna", kBooth);
    // "skin" is saved only in mirror mode, and the two keys below only in booth mode.
    r.add("skin", "demo", S::Special, "skin_b", "", "skórka", kBooth, W::MirrorMode);
    r.add("language_admin", "", S::Special, "", "cobadmlang", "Język");
    r.add("language", kBoothDefaultLanguage, S::Special, "", "coblang", "Język interface");
    r.add("languagelist", kBoothDefaultLanguage, S::Special, "", "conbolanglist",
          "Dostępne języki. Maksymalnie 3 do wyboru");
    r.add("Autorun", "0", S::Flag, "", "ALCheckAutorun", "Uruchom przy starcie", "", W::BoothMode);
    r.add("ShowExploler", "0", S::Flag, "", "ALCheckBoxShow", "Zamykaj explolator Windows", "", W::BoothMode);

    r.add("StartFilm", "1", S::Flag, "CheckBox1_", "CheckBox1", "Film na starcie", kBooth);
    r.add("goto_start", "0", S::Flag, "CheckBox12_", "CheckBox12",
          "Powrót do okna głównego przy braku akceptacji zdjęcia", kBooth);
    r.add("accept_foto", "0", S::Flag, "CheckBox8_", "CheckBox8", "Akceptacja zdjęcia", kBooth);
    r.add("delay_odlicz", "8", S::Special, "rsSuperEdit20_", "rsSuperEdit20", "Odliczanie przed ujęciem / Odliczaj od",
          kBooth);
    r.add("Copies_show", "0", S::Flag, "ALCheckBox6", "", "wpisywania kopii wydruku", kBoothHelper);
    r.add("is_email", "0", S::Flag, "ALCheckBox9i", "", "możliwość wysłania emaila", kBooth);
    r.add("is_sms", "0", S::Flag, "ALCheckBox10i", "", "możliwość wysłania sms", kBooth);
    r.add("is_face", "0", S::Flag, "ALCheckBox11i", "", "możliwość wysłania do facebook", kBooth);
    r.add("is_www", "0", S::Flag, "ALCheckBox12i", "", "możliwość wysłania do WWW", kBooth);
    r.add("EditPhoto", "0", S::Flag, "ALCheckAddGad", "", "Pokaż okno dodawania gadżetów", kBooth);
    r.add("gadget", "0", S::Flag, "", "chgadged", "Pokaż okno dodawania gadżetów");
    r.add("showborders", "1", S::Flag, "", "CheckBox3", "Pokaż tła");
    r.add("showframes", "1", S::Flag, "", "CheckBox25", "Pokaż ramki");
    r.add("showidentyf", "0", S::Flag, "", "CheckBox27", "Pokaż ientyfikacje");
    r.add("wyb_color", "1", S::Flag, "", "CheckBox13", "Wybór kolorowe/czarno-białe dla ramek",
          "booth (the pattern page asks colour or black-and-white)");
    r.add("showimage", "1", S::Flag, "", "CheckBox2", "Pokaż zdjęcie");
    r.add("print_once", "0", S::Flag, "", "print_once", "Drukuj od razu");
    r.add("print_once_typ", "0", S::Index, "", "print_once_typ", "");
    r.add("accept_druk", "0", S::Flag, "", "CheckBox10", "Drukowanie");
    r.add("accept_www", "0", S::Flag, "", "CheckBox9", "Wysyłanie na www");
    r.add("facebook_on", "0", S::Flag, "", "CheckBox20", "Wysyłanie na Facebook");
    r.add("EmailSend", "0", S::Flag, "", "ALCheckBox4", "Wysyłanie emailem");
    r.add("SMSSend", "0", S::Flag, "", "ALCheckBoxsms", "Wysyłanie SMS");
    r.add("copy_druk", "0", S::Flag, "", "CheckBox11", "Ponowne drukowanie lub wysyłanie");
    r.add("wstecz", "0", S::Flag, "", "CheckBox26", "Pokaż klawisz wstecz");
    r.add("show_accept", "0", S::Flag, "", "ALCheckBox8i", "Pokaż akceptacje");
    r.add("kodplat", "0", S::Flag, "", "cbplkodem", "Płacenie kodem");
    r.add("kartaplat", "0", S::Flag, "", "cbplkarta", "Płacenie kartą");
    r.add("monetplat", "0", S::Flag, "", "cbplmonet", "Płacenie monetami");
    r.add("blikplat", "0", S::Flag, "", "cbplblik", "Płacenie Blik");
}

// Pages "Kamera" and "Canon": the "mirror control" column holds the "Kamera" page's
// control, the "booth control" column the "Canon" page's.
void cameraPages(Rows &r)
{
    // The three chroma-key values are never saved with the form, and all three share one caption.
    r.add("CHROMEKEY_SOFT", "120", S::Integer, "RxSpinEdit4", "RxSpinEdit1", "Ustawiwnia Chroma key", kBoothHelper,
          W::Never);
    r.add("CHROMEKEY_LOW", "530", S::Integer, "RxSpinEdit5", "RxSpinEdit2", "Ustawiwnia Chroma key", kBoothHelper,
          W::Never);
    r.add("CHROMEKEY_UPP", "600", S::Integer, "RxSpinEdit6", "RxSpinEdit3", "Ustawiwnia Chroma key", kBoothHelper,
          W::Never);
    r.add("norvik_viewc", "0", S::Flag, "CheckBox16_", "CheckBox16", "Podgląd lustrzane odbicie");
    // "norvik_view" uses the same mirror control as "norvik_viewc" and is not read at load.
    // entryOfControl maps CheckBox16_ to "norvik_viewc", because that row comes first.
    r.add("norvik_view", "", S::Flag, "CheckBox16_", "", "Podgląd lustrzane odbicie").readAtLoad = false;
    r.add("green_online", "0", S::Flag, "CheckBox24_", "CheckBox24", "Pokaż tło w live view");
    r.add("ram_online", "0", S::Flag, "ALCheckBox5_", "ALCheckBox5", "Pokaż ramkę w live view");
    r.add("live_max", "0", S::Flag, "", "ALCheckBox2", "Maximalizacja podgladu");
    r.add("cannon_pop", "1", S::Flag, "", "cannon_pop", "Wysyłany rozkaz podczas bezczynności aparatu");
    r.add("CanonTv", "", S::Special, "", "Edit3", "Czas naświetlania Tv", "", W::Never);
    // "CanonTvBulb" has no control and is never saved with the form; storeCanonTv writes it
    // together with "CanonTv".
    CatalogueEntry &bulb = r.add("CanonTvBulb", "", S::Text, "", "", "", "", W::Never);
    bulb.readAtLoad = false;
    r.add("TimerCap32", "40", S::Special, "", "", "");
}

// Page "Szczegółowe": printing, start trigger, shots, result photos, statistics.
void detailsPage(Rows &r)
{
    // sharedCount is set on the counter rows, here and on the section counters below.
    r.add("licznik", "700", S::Integer, "rsSuperEdit3_", "rsSuperEdit3", "Ilość papieru", kBoothHelper).sharedCount =
        true;
    r.add("TimePrint", "20", S::Integer, "rsSuperEdit5_", "rsSuperEdit5", "Czas drukowania", kBooth);
    r.add("TimePrintCopy", "20", S::Integer, "TimePrintCopy", "", "Czas drukowania kpoii", kBooth);
    r.add("Copies_max", "5", S::Integer, "Copies_max", "", "Maksymalna ilość kopi", kBooth);
    r.add("opcje02", "max0on", S::Registry, "CheckBox23_", "CheckBox23", "Limit wydruków włączony", kBoothHelper);
    r.add("opcje01", "max0print", S::Registry, "rsSuperEdit21_", "rsSuperEdit21", "Limit wydruków", kBoothHelper);
    // "opcje03" is shown but never saved, while "opcje01" and "opcje02" are saved with the same
    // stored kind.
    r.add("opcje03", "max0print", S::Registry, "rsSuperEdit25_", "rsSuperEdit25", "Wydrukowano", kBoothHelper,
          W::Never);
    r.add("licznik_one", "0", S::Flag, "", "CheckBox15", "Tylko górny licznik czasu dla drukowania");
    r.add("but_start", "0", S::Special, "ComboBox13_", "ComboBox13", "Uruchamianie robienia zdjęć", kBooth);
    // "but_start" and "ButComON" share ComboBox13 on both pages; a lookup by that control finds
    // "but_start", the earlier row.
    r.add("ButComON", "0", S::Special, "ComboBox13_", "ComboBox13", "Uruchamianie robienia zdjęć", kBooth);
    r.add("PortComBut", "1", S::Integer, "rsSuperEdit27_", "rsSuperEdit27", "Port COM dla przycisku", kBooth);
    r.add("time_ustaw", "1", S::Integer, "rsSuperEdit23_", "rsSuperEdit23",
          "Czas wyświetlania komunikatu przygotuj się...", kBooth);
    r.add("countidentyfi", "3", S::Integer, "", "rsSuperEdit26", "Ilość ujęć dla ID");
    r.add("time_odlicz", "1500", S::Integer, "", "rsSuperEdit19", "Interwał odlicznia");
    r.add("time_migawki", "50", S::Integer, "", "rsSuperEdit22", "Czas pokazywania animacji migawki");
    r.add("old_mig", "1", S::Special, "", "ComboBox14", "Migawka");
    r.add("chngetowhite", "0", S::Flag, "CheckBox4_", "CheckBox4", "Zastępuj zielone tło ", kBoothHelper);
    r.add("chngegreen", "1", S::Flag, "", "CheckBox4_t", "Zastępuj zielone tło dla teł", "", W::BoothMode);
    r.add("wyb_color_tlo", "0", S::Special, "", "ComboBox15", "Elementy czarno-białe", kBoothHelper);
    r.add("save_sub", "1", S::Special, "", "Combo_sub_arc", "Zapisuj");

    // The paper and cash sections both use keys such as "countday". Only findEntry's section
    // argument tells them apart: the section is compared without case, the key exactly.
    r.inSection(kPaperSection, "countday", "0", S::SectionInteger, "rsSuperEdit12_", "rsSuperEdit12",
                "Wydruki w dniu:", kBoothHelper)
        .sharedCount = true;
    r.inSection(kPaperSection, "countglb", "0", S::SectionInteger, "rsSuperEdit13_", "rsSuperEdit13",
                "Wydruki  ogółem:", kBoothHelper)
        .sharedCount = true;
    r.inSection(kPaperSection, "countwyd", "0", S::SectionInteger, "rsSuperEdit28_", "rsSuperEdit28",
                "Wydruki od ostat:", kBoothHelper)
        .sharedCount = true;
    // The cash counters have no mirror control and are stored in hundredths.
    r.inSection(kCashSection, "countday", "0", S::SectionHundredths, "", "rsSuperEdit10", "Gotówka w dniu:", kBooth)
        .sharedCount = true;
    r.inSection(kCashSection, "countglb", "0", S::SectionHundredths, "", "rsSuperEdit11", "Gotówka ogółem:", kBooth)
        .sharedCount = true;
    r.inSection(kCashSection, "countprg", "0", S::SectionHundredths, "", "rsSuperEdit9", "Gotówka od ostat:", kBooth)
        .sharedCount = true;
}

// Page "Szczegółowe": e-mail, SMS and the rest.
void sendingPage(Rows &r)
{
    // The mirror page's e-mail keys end in "i"; the booth page uses the same names without it,
    // with its own defaults.
    r.add("emailnamei", "Velano", S::Text, "Edit9_", "", "Nadawca", kBooth);
    r.add("emailsubi", "Fotografia z programu Velano", S::Text, "Edit8_", "", "Tytuł wiadomości", kBooth);
    r.add("email_hosti", "", S::Text, "Edit10_", "", "Host", kBooth);
    r.add("email_porti", "", S::Text, "Edit11_", "", "Port", kBooth);
    r.add("email_useri", "", S::Text, "Edit12_", "", "login", kBooth);
    r.add("email_passi", "", S::Encoded, "Edit13_", "", "Hasło", kBooth);
    r.add("emailname", "Tomsel", S::Text, "", "Edit9", "Nadawca");
    r.add("emailsub", "Fotografia z programu Tomsel", S::Text, "", "Edit8", "Tytuł wiadomości");
    r.add("email_host", "", S::Text, "", "Edit10", "Host");
    r.add("email_port", "", S::Text, "", "Edit11", "Port");
    r.add("email_user", "", S::Text, "", "Edit12", "login");
    r.add("email_pass", "", S::Encoded, "", "Edit13", "Hasło");
    r.add("SSLON", "0", S::Flag, "", "bxssl", "SSL");
    r.add("TLSON", "1", S::Flag, "", "bxtls", "TLS");
    r.add("HideEmail", "0", S::Flag, "", "ALCheckHideemail", "Ukrywanie wpisywanego adresu email", "", W::BoothMode);
    // The gateway's address and the built-in account are settings defaults an installation
    // can change; the digest is that of the built-in account's password.
    r.add("url_sms", sharing::kDefaultSmsUrl, S::Special, "Edit16i", "Edit16", "Skrypt", kBooth);
    r.add("user_sms", "velano", S::Special, "Edit17i", "Edit17", "Login", kBooth);
    r.add("pass_sms", "4e1d0c8a9f2b7e63a5d18c0f6b2e9a47", S::Special, "Edit18i", "Edit18", "Hasło", kBooth);
    r.add("uploadwww", std::string(sharing::kDefaultGalleryServer) + "/imageuploadl.php", S::Text, "ed_wwwi", "",
          "Skrypt www", kBooth);
    r.add("www", std::string(sharing::kDefaultGalleryServer) + "/imageupload.php", S::Text, "", "ed_www", "Skrypt www",
          kBooth);
    r.add("close_program", "0", S::Flag, "", "ALCheckBox3i", "Zamknij program po timeout");
    r.add("limit_w", "9999", S::Integer, "", "rsSuperEdit1", "Limit wysyłania na www");
    r.add("limit_e", "9999", S::Integer, "", "rsSuperEdit2", "Limit wysyłania email");
    r.add("limit_f", "9999", S::Integer, "", "rsSuperEdit4", "Limit wysyłania na facebook");
    r.add("limit_p", "9999", S::Integer, "", "rsSuperEdit7", "Limit wysyłania na drukarkę");
    r.add("limit_s", "9999", S::Integer, "", "rsSuperEdit29", "Limit wysyłania SMS");
    r.add("random_wyb", "0", S::Flag, "", "ALCheckBox6i", "Losowy wybór szblonu");
    r.add("showclosebutton", "0", S::Flag, "", "ALCheckBox7i", "Pokaż przycisk zamykania programu");
    r.add("hide_email", "0", S::Flag, "", "ALCheckBox3e", "Wyślij nie pazując wysyłania");
    r.add("static_email", "", S::Text, "", "Edit14", "Email");
    r.add("emailsubkod", "", S::Text, "", "Edit15", "Tytuł wiadomości");
    r.add("generate_kod", "0", S::Flag, "", "ALCheckBox4e", "Generuj kod");
    r.add("count_email", "0", S::Integer, "", "count_e", "Email:").sharedCount = true;
    r.add("count_sms", "0", S::Integer, "", "count_s", "SMS:").sharedCount = true;
    r.add("count_face", "0", S::Integer, "", "count_f", "Facebook:").sharedCount = true;
    r.add("count_www", "0", S::Integer, "", "count_w", "WWW:").sharedCount = true;
    r.add("multig", "0.6", S::Decimal, "", "start_multi", "Początkowa wartośc powiększenia");
    r.add("stretbutton", "0", S::Flag, "", "but_strech", "Rozciaganie i sciskanie");
}

// Page "Platnosci" (the sister product only).
void paymentPage(Rows &r)
{
    r.add("PortCom", "", S::Text, "", "rsSuperEdit1_", "Port");
    static const int kChannelDefaults[6] = {10, 20, 50, 100, 200, 500};
    // Channels 1 to 6 default to 10, 20, 50, 100, 200 and 500, and channels 7 to 20 to 0. Example:
    // channel 3 gives key "kanal3" = "50" on control "moneta3".
    for (int channel = 1; channel <= 20; ++channel) {
        const int def = channel <= 6 ? kChannelDefaults[channel - 1] : 0;
        r.inSection(kCoinSection, "kanal" + std::to_string(channel), std::to_string(def), S::SectionInteger, "",
                    "moneta" + std::to_string(channel), "Kanał " + std::to_string(channel));
    }
    // Prices are stored as hundredths, like the cash counters.
    r.add("Cena", "900", S::Hundredths, "", "rsSuperEdit2_", "Cena usługi");
    r.add("Cena1", "0", S::Hundredths, "", "cena1", "Ramki");
    r.add("Cena2", "0", S::Hundredths, "", "cena2", "Tła");
    r.add("Cena3", "0", S::Hundredths, "", "cena3", "Identyfikacyja");
    r.add("Cena4", "0", S::Hundredths, "", "cena4", "Kopia zdjecia");
    r.add("Cena5", "0", S::Hundredths, "", "cena5", "Kopia zdjecia");
    r.add("Cena6", "0", S::Hundredths, "", "cena6", "Kopia zdjecia");
    r.add("PortPay", "", S::Text, "", "rsSuperPaypass", "Port");
    // The BLIK service's test point of sale; an installation enters its own.
    r.add("POSID", "300746", S::Text, "", "Posid", "PosID");
    r.add("AUTOKEY", "5F1C9A2B7D3E8460", S::Text, "", "Autokey", "AutoKey");
    r.add("APIKEY", "9BBF839E67ED8A71DB2AE6AA2EF011D0", S::Text, "", "Apikey", "ApiKey");
    r.add("bliktest", "1", S::Index, "", "bliktest", "Tryb");
}

// Keys of the "Napisy", "Gadżety" and pattern pages and those kept without a control.
void otherKeys(Rows &r)
{
    r.add("testtext", "abc ABC 123", S::Text, "", "Edit7", "tekst testowy");
    // These keys have no control and are never saved by the form; they exist only so their
    // defaults are known.
    r.add("Trans", "0", S::Text, "", "", "", "", W::Never);
    r.add("things", "things\\", S::Text, "", "", "", "", W::Never);
    r.add("show_code_tab", "0", S::Text, "", "", "", "", W::Never);
}

std::vector<CatalogueEntry> build()
{
    // The call order fixes the catalogue order, and with it the order of catalogueControls and
    // which row a shared control maps to.
    Rows rows;
    generalPage(rows);
    cameraPages(rows);
    detailsPage(rows);
    sendingPage(rows);
    paymentPage(rows);
    otherKeys(rows);
    return std::move(rows.list);
}

} // namespace

const std::vector<CatalogueEntry> &catalogue()
{
    // Built on the first call and never changed afterwards, so the pointers that findEntry and
    // entryOfControl hand out stay valid.
    static const std::vector<CatalogueEntry> entries = build();
    return entries;
}

const CatalogueEntry *findEntry(const std::string &section, const std::string &key)
{
    // A linear scan that returns the first matching row, or null when none matches.
    for (const CatalogueEntry &entry : catalogue())
        if (equalsNoCase(entry.section, section) && entry.key == key)
            return &entry;
    return nullptr;
}

const CatalogueEntry *entryOfControl(const std::string &control)
{
    // emplace keeps the first entry for each control name, so a control listed on several rows
    // resolves to the earliest one.
    static const std::map<std::string, const CatalogueEntry *> byControl = [] {
        std::map<std::string, const CatalogueEntry *> index;
        for (const CatalogueEntry &entry : catalogue()) {
            if (!entry.mirrorControl.empty())
                index.emplace(entry.mirrorControl, &entry);
            if (!entry.boothControl.empty())
                index.emplace(entry.boothControl, &entry);
        }
        return index;
    }();
    auto it = byControl.find(control);
    return it == byControl.end() ? nullptr : it->second;
}

std::vector<std::string> catalogueControls()
{
    std::vector<std::string> names;
    auto addOnce = [&](const std::string &name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    // Names appear in order of first use, the mirror control before the booth control of each row,
    // with empty names and repeats skipped.
    for (const CatalogueEntry &entry : catalogue()) {
        addOnce(entry.mirrorControl);
        addOnce(entry.boothControl);
    }
    return names;
}

} // namespace velano::admin
