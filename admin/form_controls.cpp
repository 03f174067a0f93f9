/*
 * Declares the admin window's controls and tab pages as static tables. A builder records each
 * control with its kind, caption and item list, tagged with the page and group that were current
 * when it was added. The order in which the page builders are called is therefore the table's
 * order. Each table is built once, on first use. findControl indexes the controls by name.
 * formPages lists each tab with the page control holding it and the product mode that shows it.
 * pagesOf and innerPageControl walk from a top tab to its inner page control and on to that
 * control's pages.
 */
#include "form_controls.h"

#include <algorithm>
#include <map>

namespace velano::admin {
namespace {

using K = ControlKind;

// Builds the table page by page and group by group, so each row stays one short line.
class Builder {
public:
    // Starting a page also clears the group, so a page's first controls never inherit the previous
    // page's group caption.
    void page(std::string name) { m_page = std::move(name), m_group.clear(); }
    void group(std::string caption) { m_group = std::move(caption); }
    void add(std::string name, ControlKind kind, std::string caption, std::vector<std::string> items = {})
    {
        // The page and group come from the builder's current state, so a control must be added
        // after the page() and group() it belongs to.
        m_controls.push_back({std::move(name), kind, m_page, m_group, std::move(caption), std::move(items)});
    }
    // "Zapisz", "Zamknij", "Pomoc" at the foot of a page.
    void pageButtons(const std::string &save, const std::string &close, const std::string &help)
    {
        // The buttons sit outside the page's last group. An empty name skips that button, as on
        // the camera pages, which pass "" for the save button.
        m_group.clear();
        if (!save.empty())
            add(save, K::Button, "Zapisz");
        if (!close.empty())
            add(close, K::Button, "Zamknij");
        if (!help.empty())
            add(help, K::Button, "Pomoc");
    }
    // Moves the list out. buildControls calls this once, after every page has been added.
    std::vector<ControlSpec> take() { return std::move(m_controls); }

private:
    std::vector<ControlSpec> m_controls;
    std::string m_page;
    std::string m_group;
};

// The item order gives each choice's index: 0 is "Kamera", 1 is "Canon".
const std::vector<std::string> kCameraItems = {"Kamera", "Canon"};
// Shared by the start combo on both products' detail pages, so the two list the same choices at
// the same indexes.
const std::vector<std::string> kStartItems = {"Automatyczne", "Przycisk ekranowy", "Przycisk ekranowy i sprzetowy"};

// The mirror product's general page. Its control names mostly end in "_" or differ from the booth
// page's names, because every name must be unique across the whole table for findControl.
void generalMirror(Builder &b)
{
    b.page("TabSheet21_");
    b.group("Ogólne");
    b.add("Edit2_", K::PasswordEdit, "Kod administracyjny");
    b.add("Edit2_repeat", K::PasswordEdit, "Powtórz kod");
    b.add("rsSuperEdit6_", K::NumberEdit, "Czas bezczynności");
    b.add("rsSuperEdit8_", K::TimeEdit, "Godzina zamknięcia");
    b.add("CheckBox5_", K::CheckBox, "Pokaż kursor");
    b.add("CheckBox18_", K::CheckBox, "Odtwarzaj dźwięki");
    b.add("RadioGroup1_", K::RadioGroup, "Aparat", kCameraItems);
    b.add("edStayOnTop", K::CheckBox, "Przykrywaj wyskakujące okna");
    b.add("skin_b", K::ComboBox, "skórka");
    b.group("Przebieg programu");
    b.add("CheckBox1_", K::CheckBox, "Film na starcie");
    b.add("CheckBox12_", K::CheckBox, "Powrót do okna głównego przy braku akceptacji zdjęcia");
    b.add("CheckBox8_", K::CheckBox, "Akceptacja zdjęcia");
    // Despite its name, this control is a check box on this page. The booth's "rsSuperEdit20" is a
    // number edit ("Odliczaj od"), so go by the kind, not the name.
    b.add("rsSuperEdit20_", K::CheckBox, " Odliczanie przed ujęciem");
    b.add("ALCheckBox6", K::CheckBox, "wpisywania kopii wydruku");
    b.add("ALCheckBox9i", K::CheckBox, "możliwość wysłania emaila");
    b.add("ALCheckBox10i", K::CheckBox, "możliwość wysłania sms");
    b.add("ALCheckBox11i", K::CheckBox, "możliwość wysłania do facebook");
    b.add("ALCheckBox12i", K::CheckBox, "możliwość wysłania do WWW");
    b.add("ALCheckAddGad", K::CheckBox, "Pokaż okno dodawania gadżetów");
    b.pageButtons("ALButton15", "Button2", "ALButton5");
}

// The booth product's general page. It has the same first six controls as the mirror page, plus
// the language, autorun and payment settings the mirror page lacks.
void generalBooth(Builder &b)
{
    b.page("TabSheet21");
    b.group("Ogólne");
    b.add("Edit2", K::PasswordEdit, "Kod administracyjny");
    b.add("Edit2repeat", K::PasswordEdit, "Powtórz kod");
    b.add("rsSuperEdit6", K::NumberEdit, "Czas bezczynności");
    b.add("rsSuperEdit8", K::TimeEdit, "Godzina zamknięcia");
    b.add("CheckBox5", K::CheckBox, "Pokaż kursor");
    b.add("CheckBox18", K::CheckBox, "Odtwarzaj dźwięki");
    b.add("RadioGroup1", K::RadioGroup, "Aparat", kCameraItems);
    b.add("cobadmlang", K::ComboBox, "Język");
    b.add("coblang", K::ComboBox, "Język interface");
    b.add("conbolanglist", K::CheckList, "Dostępne języki. Maksymalnie 3 do wyboru");
    b.add("ALCheckAutorun", K::CheckBox, "Uruchom przy starcie");
    b.add("ALCheckBoxShow", K::CheckBox, "Zamykaj explolator Windows");
    b.group("Przebieg programu");
    b.add("CheckBox1", K::CheckBox, "Film na starcie");
    b.add("CheckBox12", K::CheckBox, "Powrót do okna głównego przy braku akceptacji zdjęcia");
    b.add("CheckBox8", K::CheckBox, "Akceptacja zdjęcia");
    b.add("chgadged", K::CheckBox, "Pokaż okno dodawania gadżetów");
    b.add("CheckBox3", K::CheckBox, "Pokaż tła");
    b.add("CheckBox25", K::CheckBox, "Pokaż ramki");
    b.add("CheckBox27", K::CheckBox, "Pokaż ientyfikacje");
    b.add("CheckBox13", K::CheckBox, "Wybór kolorowe/czarno-białe dla ramek");
    b.add("CheckBox2", K::CheckBox, "Pokaż zdjęcie");
    b.add("print_once", K::CheckBox, "Drukuj od razu");
    // This combo has an empty caption and is listed right after "print_once". Its five items are
    // indexed 0 to 4 in the order shown.
    b.add("print_once_typ", K::ComboBox, "",
          {"drukuj", "wyślij na facebok", "wyslij email", "wyślij na www", "wyslij sms"});
    b.add("CheckBox10", K::CheckBox, "Drukowanie");
    b.add("CheckBox9", K::CheckBox, "Wysyłanie na www");
    b.add("CheckBox20", K::CheckBox, "Wysyłanie na Facebook");
    b.add("ALCheckBox4", K::CheckBox, "Wysyłanie emailem");
    b.add("ALCheckBoxsms", K::CheckBox, "Wysyłanie SMS");
    b.add("CheckBox11", K::CheckBox, "Ponowne drukowanie lub wysyłanie");
    b.add("CheckBox26", K::CheckBox, "Pokaż klawisz wstecz");
    b.add("ALCheckBox8i", K::CheckBox, "Pokaż akceptacje");
    b.add("cbplkodem", K::CheckBox, "Płacenie kodem");
    b.add("cbplkarta", K::CheckBox, "Płacenie kartą");
    b.add("cbplmonet", K::CheckBox, "Płacenie monetami");
    b.add("cbplblik", K::CheckBox, "Płacenie Blik");
    b.pageButtons("Button6", "Button2_TabSheet21", "ALButton17");
}

// These two pages appear in both modes ("Kamera" and "Canon" are PageMode::Both in formPages), so
// each control exists only once for both products.
void cameraPages(Builder &b)
{
    b.page("TabSheet22");
    // The Kamera page's three chroma spin edits are RxSpinEdit4 to 6. The Canon page uses
    // RxSpinEdit1 to 3.
    b.group("Ustawiwnia Chroma key");
    b.add("RxSpinEdit4", K::NumberEdit, "Zmiękczanie brzegów (0-255)");
    b.add("RxSpinEdit5", K::NumberEdit, "Mapowanie przeźroczystości (dolna granica 0-1020)");
    b.add("RxSpinEdit6", K::NumberEdit, "Mapowanie przeźroczystości (górna granica  0-1020)");
    b.group("Podgląd live view");
    b.add("CheckBox16_", K::CheckBox, "Podgląd lustrzane odbicie");
    b.add("CheckBox24_", K::CheckBox, "Pokaż tło w live view");
    b.add("ALCheckBox5_", K::CheckBox, "Pokaż ramkę w live view");
    // An empty group closes "Podgląd live view", so the action buttons below get an empty group
    // caption.
    b.group("");
    b.add("Button10", K::Button, "Wykonaj zdjęcie");
    b.add("Button1", K::Button, "Zapisz");
    // No save name is passed, because this page saves through its own "Button1" added just above.
    // Only close and help come from pageButtons.
    b.pageButtons("", "Button7", "ALButton8");

    b.page("TabSheet23");
    b.group("Parametry w systemie");
    b.add("CheckBox17", K::CheckBox, "Stosuj ustawienia");
    b.add("Edit3", K::Edit, "Czas naświetlania Tv");
    b.group("Podgląd live view");
    b.add("CheckBox16", K::CheckBox, "Podgląd z Canona lustrzane odbicie");
    b.add("CheckBox24", K::CheckBox, "Pokaż tło w live view dla Canon");
    b.add("ALCheckBox5", K::CheckBox, "Pokaż ramkę w live view dla Canon");
    b.add("ALCheckBox2", K::CheckBox, "Maximalizacja podgladu");
    b.add("cannon_pop", K::CheckBox, "Wysyłany rozkaz podczas bezczynności aparatu");
    b.group("Ustawiwnia Chroma key");
    b.add("RxSpinEdit1", K::NumberEdit, "Zmiękczanie brzegów (0-255)");
    b.add("RxSpinEdit2", K::NumberEdit, "Mapowanie przeźroczystości (dolna granica 0-1020)");
    b.add("RxSpinEdit3", K::NumberEdit, "Mapowanie przeźroczystości (górna granica 0 - 1020)");
    b.group("");
    b.add("Button12", K::Button, "Pokaż podgląd");
    b.add("Button13", K::Button, "Wykonaj zdjęcie");
    b.add("Button14", K::Button, "Zapisz zdjęcie");
    b.pageButtons("", "Button16", "ALButton9");
}

// The mirror product's detail page. It shares group captions with the booth page but holds fewer
// controls, and it adds "TimePrintCopy" and "Copies_max", which the booth page lacks.
void detailsMirror(Builder &b)
{
    b.page("TabSheet4_");
    b.group("Drukowanie");
    b.add("rsSuperEdit3_", K::NumberEdit, "Ilość papieru");
    b.add("rsSuperEdit5_", K::NumberEdit, "Czas drukowania");
    b.add("TimePrintCopy", K::NumberEdit, "Czas drukowania kpoii");
    b.add("Copies_max", K::NumberEdit, "Maksymalna ilość kopi");
    b.add("CheckBox23_", K::CheckBox, "Limit wydruków włączony");
    b.add("rsSuperEdit21_", K::NumberEdit, "Limit wydruków");
    b.add("rsSuperEdit25_", K::NumberEdit, "Wydrukowano");
    // The reset button is added inside the "Drukowanie" group, next to the printed count it
    // belongs with.
    b.add("ALButton21", K::Button, "Reset");
    b.add("LabelSupplies_", K::Label, "Materiały drukarki");
    b.add("ButtonPaperFromPrinter_", K::Button, "Ustaw licznik papieru z drukarki");
    b.group("Uruchamianie robienia zdjęć");
    b.add("ComboBox13_", K::ComboBox, "", kStartItems);
    b.add("rsSuperEdit27_", K::NumberEdit, "Port COM dla przycisku");
    b.group("Ujęcia, odliczanie, migawka");
    // The "\n" makes the caption span two lines.
    b.add("rsSuperEdit23_", K::NumberEdit, "Czas wyświetlania\nkomunikatu przygotuj się...");
    b.group("Tworzenie zdjęć wynikowych");
    b.add("CheckBox4_", K::CheckBox, "Zastępuj zielone tło ");
    b.group("Statystyki");
    b.add("rsSuperEdit12_", K::NumberEdit, "Wydruki w dniu:");
    b.add("rsSuperEdit13_", K::NumberEdit, "Wydruki  ogółem:");
    b.add("rsSuperEdit28_", K::NumberEdit, "Wydruki od ostat:");
    b.group("Email");
    b.add("Edit9_", K::Edit, "Nadawca");
    b.add("Edit8_", K::Edit, "Tytuł wiadomości");
    b.add("Edit10_", K::Edit, "Host");
    b.add("Edit11_", K::Edit, "Port");
    b.add("Edit12_", K::Edit, "login");
    b.add("Edit13_", K::PasswordEdit, "Hasło");
    b.group("Wysyłanie SMS");
    b.add("Edit16i", K::Edit, "Skrypt");
    b.add("Edit17i", K::Edit, "Login");
    b.add("Edit18i", K::PasswordEdit, "Hasło");
    b.group("Inne");
    b.add("ed_wwwi", K::Edit, "Skrypt www");
    b.pageButtons("ALButton18", "Button2_TabSheet4_", "ALButton6");
}

// The booth product's detail page, the longest table of controls. Its groups follow the order they
// appear in on the page.
void detailsBooth(Builder &b)
{
    b.page("TabSheet4");
    b.group("Drukowanie");
    b.add("rsSuperEdit3", K::NumberEdit, "Ilość papieru");
    b.add("rsSuperEdit5", K::NumberEdit, "Czas drukowania");
    b.add("CheckBox23", K::CheckBox, "Limit wydruków włączony");
    b.add("rsSuperEdit21", K::NumberEdit, "Limit wydruków");
    b.add("rsSuperEdit25", K::NumberEdit, "Wydrukowano");
    b.add("Button32", K::Button, "Reset");
    b.add("LabelSupplies", K::Label, "Materiały drukarki");
    b.add("ButtonPaperFromPrinter", K::Button, "Ustaw licznik papieru z drukarki");
    b.add("CheckBox15", K::CheckBox, "Tylko górny licznik czasu dla drukowania");
    b.group("Uruchamianie robienia zdjęć");
    b.add("ComboBox13", K::ComboBox, "", kStartItems);
    b.add("rsSuperEdit27", K::NumberEdit, "Port COM dla przycisku");
    b.group("Ujęcia, odliczanie, migawka");
    b.add("rsSuperEdit20", K::NumberEdit, "Odliczaj od");
    b.add("rsSuperEdit23", K::NumberEdit, "Czas wyświetlania\nkomunikatu przygotuj się...");
    b.add("rsSuperEdit26", K::NumberEdit, "Ilość ujęć dla ID");
    b.add("rsSuperEdit19", K::NumberEdit, "Interwał odlicznia");
    b.add("rsSuperEdit22", K::NumberEdit, "Czas pokazywania\nanimacji migawki");
    b.add("ComboBox14", K::ComboBox, "Migawka", {"Normalna", "Płaska"});
    b.group("Tworzenie zdjęć wynikowych");
    b.add("CheckBox4", K::CheckBox, "Zastępuj zielone tło ");
    b.add("CheckBox4_t", K::CheckBox, "Zastępuj zielone tło dla teł");
    b.add("ComboBox15", K::ComboBox, "Elementy czarno-białe",
          {"Elementy czarno-białe wszystkie", "Elementy czarno-białe tylko ujęcia"});
    b.add("Combo_sub_arc", K::ComboBox, "Zapisuj", {"arc/img", "arc/data/des/img", "arc/des/img"});
    b.group("Statystyki");
    b.add("rsSuperEdit12", K::NumberEdit, "Wydruki w dniu:");
    b.add("rsSuperEdit13", K::NumberEdit, "Wydruki  ogółem:");
    b.add("rsSuperEdit28", K::NumberEdit, "Wydruki od ostat:");
    // The cash counters are MoneyEdit, while the print counts just above are NumberEdit.
    b.add("rsSuperEdit10", K::MoneyEdit, "Gotówka w dniu:");
    b.add("rsSuperEdit11", K::MoneyEdit, "Gotówka ogółem:");
    b.add("rsSuperEdit9", K::MoneyEdit, "Gotówka od ostat:");
    b.group("Email");
    b.add("Edit9", K::Edit, "Nadawca");
    b.add("Edit8", K::Edit, "Tytuł wiadomości");
    b.add("Edit10", K::Edit, "Host");
    b.add("Edit11", K::Edit, "Port");
    b.add("Edit12", K::Edit, "login");
    b.add("Edit13", K::PasswordEdit, "Hasło");
    b.add("bxssl", K::CheckBox, "SSL");
    b.add("bxtls", K::CheckBox, "TLS");
    b.add("ALCheckHideemail", K::CheckBox, "Ukrywanie wpisywanego adresu email");
    b.group("Wysyłanie SMS");
    b.add("Edit16", K::Edit, "Skrypt");
    b.add("Edit17", K::Edit, "Login");
    b.add("Edit18", K::PasswordEdit, "Hasło");
    b.group("Inne");
    b.add("ed_www", K::Edit, "Skrypt www");
    b.add("ALCheckBox3i", K::CheckBox, "Zamknij program po timeout");
    b.add("rsSuperEdit1", K::NumberEdit, "Limit wysyłania na www");
    b.add("rsSuperEdit2", K::NumberEdit, "Limit wysyłania email");
    b.add("rsSuperEdit4", K::NumberEdit, "Limit wysyłania na facebook");
    b.add("rsSuperEdit7", K::NumberEdit, "Limit wysyłania na drukarkę");
    b.add("rsSuperEdit29", K::NumberEdit, "Limit wysyłania SMS");
    b.add("ALCheckBox6i", K::CheckBox, "Losowy wybór szblonu");
    b.add("ALCheckBox7i", K::CheckBox, "Pokaż przycisk zamykania programu");
    b.group("Dodatkowy email");
    b.add("ALCheckBox3e", K::CheckBox, "Wyślij nie pazując wysyłania");
    b.add("Edit14", K::Edit, "Email");
    b.add("Edit15", K::Edit, "Tytuł wiadomości");
    b.add("ALCheckBox4e", K::CheckBox, "Generuj kod");
    b.group("Statystyki ilościowe");
    b.add("count_e", K::NumberEdit, "Email:");
    b.add("count_s", K::NumberEdit, "SMS:");
    b.add("count_f", K::NumberEdit, "Facebook:");
    b.add("count_w", K::NumberEdit, "WWW:");
    b.add("ALButton22", K::Button, "Reset");
    b.group("Gadżety");
    b.add("start_multi", K::Edit, "Początkowa wartośc powiększenia");
    b.add("but_strech", K::CheckBox, "Rozciaganie i sciskanie");
    b.pageButtons("ALButton2", "Button2_TabSheet4", "ALButton20");
}

// The booth-only pages: captions, payments and gadgets. formPages marks all three as
// PageMode::Booth.
void boothOnlyPages(Builder &b)
{
    b.page("TabSheet24");
    b.add("combo_lang", K::ComboBox, "Język");
    b.add("Edit7", K::Edit, "tekst testowy");
    b.pageButtons("Button24", "Button2_TabSheet24", "ALButton7");

    b.page("TabSheet25");
    b.group("Konfiguracja");
    b.add("rsSuperEdit1_", K::NumberEdit, "Port");
    // Adds 20 coin channel fields, named "moneta1" to "moneta20" and captioned "Kanał 1" to "Kanał
    // 20".
    for (int channel = 1; channel <= 20; ++channel)
        b.add("moneta" + std::to_string(channel), K::NumberEdit, "Kanał " + std::to_string(channel));
    b.group("Cennik usług");
    b.add("rsSuperEdit2_", K::MoneyEdit, "Cena usługi");
    b.add("cena1", K::MoneyEdit, "Ramki");
    b.add("cena2", K::MoneyEdit, "Tła");
    b.add("cena3", K::MoneyEdit, "Identyfikacyja");
    b.add("cena4", K::MoneyEdit, "Kopia zdjecia");
    b.add("cena5", K::MoneyEdit, "Kopia zdjecia");
    b.add("cena6", K::MoneyEdit, "Kopia zdjecia");
    b.group("Płatności kartami");
    b.add("rsSuperPaypass", K::NumberEdit, "Port");
    b.group("Blik");
    b.add("Posid", K::Edit, "PosID");
    b.add("Autokey", K::PasswordEdit, "AutoKey"); // the payment keys are secrets like the passwords
    b.add("Apikey", K::PasswordEdit, "ApiKey");
    b.add("bliktest", K::ComboBox, "Tryb", {"secure", "sandbox"});
    b.pageButtons("Button49", "Button2_TabSheet25", "ALButton10");

    // The gadget page declares no fields of its own, only a close and a help button. There is no
    // save button.
    b.page("TntTabSheet6");
    b.pageButtons("", "Button2_TntTabSheet6", "ALButton25");
}

void patternAndAboutPages(Builder &b)
{
    // The pattern list and detail pages get only a help button each; both close and save are
    // passed as "".
    b.page("TntTabSheet2");
    b.pageButtons("", "", "ALButton11");
    b.page("TntTabSheet1");
    b.pageButtons("", "", "ALButton12");

    // The about page has labels only, with no page buttons.
    b.page("TabSheet6");
    b.add("Label101", K::Label, "Velano");
    b.add("Label103", K::Label, "Wykaz zmian");
    b.add("Label107", K::Label, "Strona producenta");
    b.add("Label108", K::Label, "Zgłoś problem");
    b.add("Labelwsparciewww", K::Label, "Wsparcie techniczne");
    b.add("Label106", K::Label, "Pomoc zdalna");

    // An empty page name leaves the waiting label outside every tab. page() also clears any group
    // left over from the about page.
    b.page("");
    b.add("Label_czekaj", K::Label, "Przygotowanie danych prosze czekać.....");
}

// The call order fixes the order of formControls(). Each page function begins with its own page()
// call, so no page state leaks from one function into the next.
std::vector<ControlSpec> buildControls()
{
    Builder b;
    generalMirror(b);
    generalBooth(b);
    cameraPages(b);
    detailsMirror(b);
    detailsBooth(b);
    boothOnlyPages(b);
    patternAndAboutPages(b);
    return b.take();
}

} // namespace

// The table is built on the first call; C++ guarantees a function-local static is initialised only
// once. The returned reference stays valid for the rest of the program.
const std::vector<ControlSpec> &formControls()
{
    static const std::vector<ControlSpec> controls = buildControls();
    return controls;
}

const ControlSpec *findControl(const std::string &name)
{
    // The index holds pointers into the static vector, which is never changed after it is built,
    // so those pointers stay valid. emplace keeps the first entry for a name, so a repeated name
    // would resolve to the earlier control.
    static const std::map<std::string, const ControlSpec *> byName = [] {
        std::map<std::string, const ControlSpec *> index;
        for (const ControlSpec &spec : formControls())
            index.emplace(spec.name, &spec);
        return index;
    }();
    auto it = byName.find(name);
    // A name that is not in the table gives nullptr.
    return it == byName.end() ? nullptr : it->second;
}

const std::vector<PageSpec> &formPages()
{
    // Each row gives the page control holding the tab, the tab's name, its caption and the product
    // mode that shows it. The row order here is the order pagesOf returns.
    static const std::vector<PageSpec> pages = {
        {kTopPageControl, "TabSheet1", "Ogólne", PageMode::Both},
        {kTopPageControl, "TabSheet2", "Szczegółowe", PageMode::Both},
        {kTopPageControl, "TabSheet3", "Tła i Ramki", PageMode::Both},
        {kTopPageControl, "TabSheet5", "O programie", PageMode::Both},
        {kGeneralPageControl, "TabSheet21_", "Ogólne", PageMode::Mirror},
        {kGeneralPageControl, "TabSheet21", "Ogólne", PageMode::Booth},
        {kGeneralPageControl, "TabSheet22", "Kamera", PageMode::Both},
        {kGeneralPageControl, "TabSheet23", "Canon", PageMode::Both},
        {"PageControl4", "TabSheet4_", "Szególowe", PageMode::Mirror},
        {"PageControl4", "TabSheet4", "Szególowe", PageMode::Booth},
        {"PageControl4", "TabSheet24", "Napisy", PageMode::Booth},
        {"PageControl4", "TabSheet25", "Platnosci", PageMode::Booth},
        {"PageControl4", "TntTabSheet6", "Gadżety", PageMode::Booth},
        {"PageControl5", "TntTabSheet2", "Lista", PageMode::Both},
        {"PageControl5", "TntTabSheet1", "Szczegóły", PageMode::Both},
        {"PageControl6", "TabSheet6", "O programie", PageMode::Both},
        // Inside "Szczegóły": the layout editor's pages.
        {kPatternDetailPageControl, "TabSheet7", "Text", PageMode::Both},
        {kPatternDetailPageControl, "TabSheet8", "Logo", PageMode::Both},
        {kPatternDetailPageControl, "TabSheet9", "Tło dla ramki", PageMode::Both},
        {kPatternDetailPageControl, "TabSheet10", "Opis identyfikacji", PageMode::Booth},
        {kPatternDetailPageControl, "TabSheet11", "Pospis", PageMode::Both},
        {kPatternDetailPageControl, "TabSheet12", "Kody", PageMode::Both},
    };
    return pages;
}

// A linear scan over formPages. For example, "PageControl4" gives TabSheet4_, TabSheet4,
// TabSheet24, TabSheet25 and TntTabSheet6, while an unknown page control gives an empty list.
std::vector<std::string> pagesOf(const std::string &pageControl)
{
    std::vector<std::string> names;
    for (const PageSpec &page : formPages())
        if (page.pageControl == pageControl)
            names.push_back(page.name);
    return names;
}

// Maps each of the four top tabs to the page control inside it; for example, "TabSheet3" maps to
// "PageControl5", which holds TntTabSheet2 and TntTabSheet1. Any other name, including an inner
// page, gives "".
std::string innerPageControl(const std::string &topPage)
{
    static const std::map<std::string, std::string> inner = {
        {"TabSheet1", kGeneralPageControl},
        {"TabSheet2", "PageControl4"},
        {"TabSheet3", "PageControl5"},
        {"TabSheet5", "PageControl6"},
    };
    auto it = inner.find(topPage);
    return it == inner.end() ? std::string() : it->second;
}

} // namespace velano::admin
