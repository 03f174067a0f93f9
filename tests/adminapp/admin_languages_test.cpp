// The language controls of the settings window in the sister product's mode: the
// "Napisy" page (styles per booth language, previews, "Test", "Strona kodowa" with the
// keyboard, translations) and switching the admin language with the shipped files.
#include "adminapp/admin_window_rig.h"

#include "fakes/fake_keyboard_layout.h"
#include "inifile.h"
#include "parameters_dialog.h"
#include "pattern_pages.h"
#include "pattern_list_page.h"
#include "text_styles_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <filesystem>

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

// Builds the window itself instead of calling rig.start, so a FakeKeyboardLayout is in place
// before the window is shown; layouts points into that fake and stays valid while the window owns
// it.
class AdminLanguagesTest : public ::testing::Test {
protected:
    void open(const std::string &config)
    {
        // Every config starts with the two booth languages; the caller's extra lines are appended
        // as they are, so each must end in CRLF.
        rig.home.write("config.ini", "[options]\r\nlanguagelist=lang_pol;lang_eng\r\n" + config);
        rig.answers.queueCode("7259");
        rig.window =
            std::make_unique<admin::AdminWindow>("TomselAdmin", std::make_unique<testing::RecordingOpener>(rig.opened));
        auto keyboard = std::make_unique<testing::FakeKeyboardLayout>();
        layouts = &keyboard->layouts;
        rig.window->setKeyboardLayout(std::move(keyboard));
        rig.window->resize(1280, 800);
        rig.window->show();
        ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
        // Every test starts on page TabSheet24.
        rig.window->showPage("TabSheet24");
    }
    // The shipped admin language files, as an installation carries them.
    void installAdminLanguages()
    {
        for (const char *folder : {"lang_pol_admin", "lang_eng_admin"}) {
            fs::create_directories(rig.home.file(folder));
            // copy_file fails with a filesystem error when the target already exists, so this runs
            // once per test, before open.
            fs::copy_file(fs::path(VELANO_SOURCE_DIR) / "data" / folder / "defaults.txt",
                          rig.home.file(std::string(folder) + "/defaults.txt"));
        }
    }
    template <typename T> T *control(const QString &name)
    {
        T *found = rig.window->findChild<T *>(name);
        // A missing control is recorded as a failure, but the caller still gets nullptr back.
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Chooses an item as the operator does, closing the drop-down on it.
    void choose(const QString &combo, int index)
    {
        auto *box = control<QComboBox>(combo);
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal an operator's pick sends, so
        // it is emitted by hand.
        emit box->activated(index);
    }
    std::string stored(const std::string &folder, const std::string &key)
    {
        return IniFile(rig.home.file(folder + "/defaults.txt")).read("options", key);
    }

    testing::AdminWindowRig rig;
    std::vector<std::string> *layouts = nullptr;
};

TEST_F(AdminLanguagesTest, StylesOfEachLanguageAreKeptUntilSavedIntoItsOwnFile)
{
    // Color2=65280 is 0x00FF00, so with the byte order noted below the second preview must be
    // green.
    rig.home.write("lang_pol/defaults.txt", "[options]\r\nFontName1=DejaVu Sans\r\nSize1=70\r\nColor2=65280\r\n");
    open("");
    admin::TextStylesPage *page = rig.window->textStylesPage();
    EXPECT_EQ(page->folder(), "lang_pol");
    EXPECT_EQ(control<QComboBox>("FontName1")->currentText(), "DejaVu Sans");
    EXPECT_EQ(control<QSpinBox>("Size1")->value(), 70);
    EXPECT_EQ(page->preview(1)->color(), QColor(0, 255, 0)); // 0x00BBGGRR
    EXPECT_EQ(page->preview(0)->font().family(), "DejaVu Sans");
    EXPECT_EQ(page->preview(0)->text(), "abc ABC 123"); // the sample text at load

    control<QSpinBox>("Size1")->setValue(90);
    EXPECT_TRUE(rig.window->form().model().settingsChanged());
    // The unsaved Polish size 90 is kept aside while English shows its own default of 64, and it
    // comes back when Polish is chosen again.
    choose("combo_lang", 1); // English: its own styles, the Polish edit kept aside
    EXPECT_EQ(page->folder(), "lang_eng");
    EXPECT_EQ(control<QSpinBox>("Size1")->value(), 64);
    control<QComboBox>("Style3")->setCurrentIndex(2);
    emit control<QComboBox>("Style3")->activated(2);
    EXPECT_EQ(page->preview(2)->kind(), 2);
    choose("combo_lang", 0);
    EXPECT_EQ(control<QSpinBox>("Size1")->value(), 90);
    choose("combo_lang", 1);
    // One save writes both languages' files, each with its own values, and shows no message box.
    control<QPushButton>("Button24")->click(); // "Zapisz"
    EXPECT_TRUE(rig.answers.boxes().empty());
    EXPECT_EQ(stored("lang_pol", "Size1"), "90");
    EXPECT_EQ(stored("lang_pol", "FontName1"), "DejaVu Sans");
    EXPECT_EQ(stored("lang_eng", "Style3"), "2");
    EXPECT_EQ(stored("lang_eng", "Charset"), "0");
}

TEST_F(AdminLanguagesTest, TestShowsTheSampleAndTheCharacterSetSwitchesTheKeyboard)
{
    open("");
    auto *sample = control<QLineEdit>("Edit7");
    sample->setText(QString::fromUtf8("Zażółć Жук"));
    // "Test" copies the sample into every preview.
    control<QPushButton>("ALButton4")->click();
    for (int n = 0; n < admin::kTextStyleCount; ++n) // the admin's code page has no Cyrillic
        EXPECT_EQ(rig.window->textStylesPage()->preview(n)->text(), QString::fromUtf8("Zażółć ???"));

    choose("ComboBox7", 3);
    choose("ComboBox7", 2);
    // Charset index 3 then 2 switch the keyboard to "ru" then "pl"; closing the window restores
    // the operator's layout.
    EXPECT_EQ(*layouts, (std::vector<std::string>{"ru", "pl"}));
    rig.window->close();
    EXPECT_EQ(layouts->back(), "operator"); // the operator's own layout comes back
}

TEST_F(AdminLanguagesTest, TranslationsAreStoredInTheCodePageOfTheCharacterSet)
{
    // Trans=1 makes the translations group visible. ComboBox10 index 10 picks the entry whose
    // Polish reference Label84 shows; Button26 saves the typed text, LabelTrans shows it as
    // stored, and the file line holds the bytes the Russian1251 case expects.
    open("Trans=1\r\n");
    auto *group = control<QGroupBox>("GroupBoxTrans");
    EXPECT_TRUE(group->isVisible());
    choose("ComboBox7", 3); // Cyrillic
    choose("ComboBox10", 10);
    EXPECT_EQ(control<QLabel>("Label84")->text(), QString::fromUtf8("UWAGA! PRZYGOTUJ SIĘ"));
    control<QLineEdit>("TntEdit1")->setText(QString::fromUtf8("ВНИМАНИЕ"));
    control<QPushButton>("Button26")->click();
    EXPECT_EQ(control<QLabel>("LabelTrans")->text(), QString::fromUtf8("ВНИМАНИЕ"));
    EXPECT_NE(rig.home.read("lang_pol/defaults.txt").find("text11=\xC2\xCD\xC8\xCC\xC0\xCD\xC8\xC5\r\n"),
              std::string::npos);
}

TEST_F(AdminLanguagesTest, TranslationsGroupHiddenByDefault)
{
    open("");
    // Without a Trans line the translations group stays hidden.
    EXPECT_FALSE(control<QGroupBox>("GroupBoxTrans")->isVisible());
}

TEST_F(AdminLanguagesTest, ChoosingEnglishTurnsTheWholeWindowEnglish)
{
    // The admin language files must exist before the window opens, so the switch can read the
    // English texts.
    installAdminLanguages();
    open("language_admin=lang_pol_admin\r\n");
    EXPECT_EQ(rig.window->windowTitle(), "Tomsel - Ustawienia");
    rig.window->showPage("TabSheet21");
    choose("cobadmlang", 1); // "Angielski"
    EXPECT_EQ(rig.window->form().adminLanguageFolder(), "lang_eng_admin");
    // The choice is written to config.ini at once, without pressing save, and the captions, units,
    // grid header, buttons and group titles turn English while the language names stay as listed.
    EXPECT_EQ(IniFile(rig.home.file("config.ini")).read("options", "language_admin"), "lang_eng_admin");
    EXPECT_EQ(rig.window->windowTitle(), "Tomsel - Settings");
    EXPECT_EQ(control<QCheckBox>("ALCheckAutorun")->text(), "Start at logon");
    EXPECT_EQ(control<QComboBox>("cobadmlang")->itemText(1), "Angielski"); // language names stay
    EXPECT_EQ(control<QLabel>("LabelVersion")->text(), "Version");
    EXPECT_EQ(control<QLabel>("unit_rsSuperEdit3")->text(), "pcs");
    auto *grid = control<QTableWidget>("DBGrid1");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Pattern");
    EXPECT_EQ(control<QPushButton>("ALButton31")->text(), "Deselect all");
    EXPECT_EQ(control<QGroupBox>("GroupBoxStyles")->title(), "Text styles");
    EXPECT_EQ(control<QPushButton>("ALButton4")->text(), "Test");

    // Every caption label beside a control has an English line, none is left Polish.
    for (QLabel *label : rig.window->findChildren<QLabel *>()) {
        // Only visible labels with a buddy are checked. find_first_of on a std::string compares
        // single bytes, so a label holding any byte of those UTF-8 letters fails, and other
        // accented letters can share such bytes.
        if (label->buddy() && label->isVisibleTo(rig.window.get()))
            EXPECT_EQ(label->text().toStdString().find_first_of("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"), std::string::npos)
                << label->buddy()->objectName().toStdString() << ": " << label->text().toStdString();
    }

    // The dialog "Parametry" reads its texts from the same language.
    admin::ParametersDialog dialog("FRAMES", "lang_eng_admin", rig.window.get());
    EXPECT_EQ(dialog.windowTitle(), "Parameters");
    EXPECT_EQ(dialog.findChild<QRadioButton *>("Rozmiar2")->text(), "other");
    const fs::path folder = fs::path(VELANO_BINARY_DIR) / "screenshots" / "admin";
    fs::create_directories(folder);
    dialog.resize(560, 380);
    // grab().save returns false when the picture cannot be written below VELANO_BINARY_DIR.
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "booth-english-Tparform.png").string())));

    choose("cobadmlang", 0); // and back to Polish
    // Choosing index 0 puts the Polish captions back.
    EXPECT_EQ(control<QCheckBox>("ALCheckAutorun")->text(), "Uruchom przy starcie");
    EXPECT_EQ(control<QLabel>("LabelVersion")->text(), "Wersja");
}

} // namespace
} // namespace velano
