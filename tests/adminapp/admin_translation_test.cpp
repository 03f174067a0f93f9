// The window in the admin language: an empty language file becomes the template of the
// window, a filled one translates it; the Russian folder reads its texts with code page
// 1251; the mirror product stays Polish.
#include "adminapp/admin_window_rig.h"

#include "inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace velano {
namespace {

// Each test writes config.ini and the language file before open, because the window reads them
// while it starts.
class AdminTranslationTest : public ::testing::Test {
protected:
    // Opens the window; before is run on it before it is shown (and translated).
    void open(const std::string &title, const std::function<void(admin::AdminWindow &)> &before = {})
    {
        // The answer is queued before the window exists, so the keypad finds it as soon as it
        // asks.
        rig.answers.queueCode("7259");
        rig.window =
            std::make_unique<admin::AdminWindow>(title, std::make_unique<testing::RecordingOpener>(rig.opened));
        if (before)
            before(*rig.window);
        rig.window->resize(1280, 800);
        rig.window->show();
        ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    }
    void chooseAdminLanguage(const std::string &folder)
    {
        // Replaces the whole config.ini, so the language key is the only option this test sets.
        rig.home.write("config.ini", "[options]\r\nlanguage_admin=" + folder + "\r\n");
    }
    template <typename T> T *control(const char *name) { return rig.window->findChild<T *>(name); }
    // Reads one key of a language folder's defaults.txt, e.g. line("lang_eng_admin", "TFORM1",
    // "ALCheckAutorun") gives that check box's caption.
    std::string line(const std::string &folder, const std::string &section, const std::string &name)
    {
        return IniFile(rig.home.file(folder + "/defaults.txt")).read(section, name);
    }

    testing::AdminWindowRig rig;
};

TEST_F(AdminTranslationTest, EmptyLanguageFileBecomesTheTemplateOfTheWindow)
{
    chooseAdminLanguage("lang_eng_admin");
    // The file exists but is empty, and the window then fills it with its own Polish texts.
    rig.home.write("lang_eng_admin/defaults.txt", "");
    open("TomselAdmin");
    const std::string file = rig.home.read("lang_eng_admin/defaults.txt");
    // rfind(..., 0) == 0 holds only when the file begins with the section header and caption. A
    // failure prints the first 200 characters.
    EXPECT_EQ(file.rfind("[TFORM1]\r\ncaption=Tomsel - Ustawienia\r\n", 0), 0u) << file.substr(0, 200);
    EXPECT_EQ(line("lang_eng_admin", "TFORM1", "ALCheckAutorun"), "Uruchom przy starcie");
    // Items are joined with ';', and the first field does not go to a radio: in the filled test,
    // "Camera;Webcam;Canon" puts "Webcam" on the first radio. The combo's first field is empty.
    EXPECT_EQ(line("lang_eng_admin", "TFORM1", "RadioGroup1"), "Aparat;Kamera;Canon");
    EXPECT_EQ(line("lang_eng_admin", "TFORM1", "ComboBox13"),
              ";Automatyczne;Przycisk ekranowy;Przycisk ekranowy i sprzetowy");
    EXPECT_EQ(line("lang_eng_admin", "TFORM1", "TabSheet21"), "Ogólne");
    EXPECT_EQ(line("lang_eng_admin", "TFORM1", "Label_czekaj"), "Przygotowanie danych prosze czekać.....");
    // Language names are never part of the template.
    EXPECT_EQ(IniFile(rig.home.file("lang_eng_admin/defaults.txt")).find("TFORM1", "cobadmlang"), std::nullopt);
}

TEST_F(AdminTranslationTest, FilledLanguageFileTranslatesCaptionsItemsAndHints)
{
    chooseAdminLanguage("lang_eng_admin");
    // "//" in a caption becomes a line break, as the check box's "Start at\nlogon" shows. The
    // HINTS section supplies tooltips.
    rig.home.write("lang_eng_admin/defaults.txt",
                   "[TFORM1]\r\ncaption=Tomsel - Settings\r\nALCheckAutorun=Start at//logon\r\n"
                   "RadioGroup1=Camera;Webcam;Canon\r\nComboBox13=;Automatic;Screen button\r\n"
                   "TabSheet21=General\r\nLabel_czekaj=Please wait\r\nLabel107=Maker//page\r\n"
                   "[HINTS]\r\nALCheckAutorun=Starts the booth once at the next logon\r\n");
    // Label107 is given tag 2 before it is shown, so its caption stays unchanged even though the
    // file has a Label107 line.
    open("TomselAdmin", [](admin::AdminWindow &w) { w.findChild<QLabel *>("Label107")->setProperty("tag", 2); });
    EXPECT_EQ(rig.window->windowTitle(), "Tomsel - Settings"); // the sister product's caption comes from the file
    auto *autorun = control<QCheckBox>("ALCheckAutorun");
    EXPECT_EQ(autorun->text(), "Start at\nlogon");
    EXPECT_EQ(autorun->toolTip(), "Starts the booth once at the next logon");
    const auto radios = control<QWidget>("RadioGroup1")->findChildren<QRadioButton *>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[0]->text(), "Webcam");
    auto *combo = control<QComboBox>("ComboBox13");
    EXPECT_EQ(combo->itemText(0), "Automatic");
    EXPECT_EQ(combo->itemText(1), "Screen button");
    // A list shorter than the control's items changes only the first items and leaves the rest as
    // they were.
    EXPECT_EQ(combo->itemText(2), "Przycisk ekranowy i sprzetowy"); // the file has no third item
    QTabWidget *general = rig.window->pageControl("PageControl2");
    EXPECT_EQ(general->tabText(general->indexOf(control<QWidget>("TabSheet21"))), "General");
    EXPECT_EQ(control<QLabel>("Label_czekaj")->text(), "Please wait");
    EXPECT_TRUE(control<QLabel>("Label107")->text().contains("Strona producenta")); // tag 2 keeps its caption
}

TEST_F(AdminTranslationTest, RussianFolderReadsTextsAndMessagesWithCodePage1251)
{
    chooseAdminLanguage("lang_rus_admin");
    // "Автозапуск" and "Нет доступа" as Windows-1251 bytes.
    rig.home.write("lang_rus_admin/defaults.txt",
                   "[TFORM1]\r\ncaption=Tomsel\r\nALCheckAutorun=\xC0\xE2\xF2\xEE\xE7\xE0\xEF\xF3\xF1\xEA\r\n"
                   "[options]\r\nmessage78=\xCD\xE5\xF2 \xE4\xEE\xF1\xF2\xF3\xEF\xE0\r\n");
    // XDG_CONFIG_DIRS points at a folder where "autostart" is a plain file, so the autostart entry
    // cannot be created and the window has to report message78.
    const std::string xdg = (rig.home.root() / "xdg").string();
    setenv("XDG_CONFIG_DIRS", xdg.c_str(), 1);
    std::filesystem::create_directories(xdg);
    std::ofstream(xdg + "/autostart") << "not a folder"; // the entry cannot be written
    open("TomselAdmin");
    EXPECT_EQ(rig.window->form().adminCharset(), 204);
    EXPECT_EQ(control<QCheckBox>("ALCheckAutorun")->text(), QString::fromUtf8("Автозапуск"));
    // With autorun ticked, Button49 (the same button that saves in the price test) tries to write
    // the entry.
    control<QCheckBox>("ALCheckAutorun")->click();
    control<QPushButton>("Button49")->click();
    // Unset before the ASSERT, so an early return cannot leave the variable set for later tests.
    unsetenv("XDG_CONFIG_DIRS");
    ASSERT_TRUE(rig.answers.sawBox("message78"));
    EXPECT_EQ(rig.answers.boxes().back().text, QString::fromUtf8("Нет доступа"));
}

TEST_F(AdminTranslationTest, MirrorProductStaysPolishWhateverTheAdminLanguage)
{
    chooseAdminLanguage("lang_eng_admin");
    rig.home.write("lang_eng_admin/defaults.txt", "[TFORM1]\r\ncaption=Velano - Settings\r\nCheckBox1_=Start film\r\n");
    open("VelanoAdmin");
    // The mirror title makes the window use lang_pol_admin whatever config.ini names, and it is
    // that folder's template that gets the Polish caption.
    EXPECT_EQ(rig.window->form().adminLanguageFolder(), "lang_pol_admin");
    EXPECT_EQ(control<QCheckBox>("CheckBox1_")->text(), "Film na starcie");
    EXPECT_EQ(line("lang_pol_admin", "TFORM1", "CheckBox1_"), "Film na starcie");
}

} // namespace
} // namespace velano
