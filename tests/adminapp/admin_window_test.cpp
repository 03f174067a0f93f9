// The settings window as the operator meets it: the keypad first, then the pages;
// editing and saving; closing with unsaved changes; help and "O programie".
#include "adminapp/admin_window_rig.h"

#include "codecs.h"
#include "gadgets.h"
#include "gadgets_page.h"
#include "help_window.h"
#include "paths.h"
#include "settings.h"
#include "test_gif.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

// Every test gets a fresh rig with its own temporary installation, so settings never carry over
// between tests.
class AdminWindowTest : public ::testing::Test {
protected:
    testing::AdminWindowRig rig;

    // Uses EXPECT rather than ASSERT because GoogleTest's ASSERT macros work only in functions
    // that return void.
    admin::AdminWindow &open(const std::string &title = "VelanoAdmin")
    {
        rig.start(title, "7259");
        EXPECT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
        return *rig.window;
    }
    template <typename T> T *control(const char *name) { return rig.window->findChild<T *>(name); }
    void screenshot(const std::string &name)
    {
        const fs::path folder = fs::path(VELANO_BINARY_DIR) / "screenshots" / "admin";
        fs::create_directories(folder);
        EXPECT_TRUE(rig.window->grab().save(QString::fromStdString((folder / (name + ".png")).string())));
    }
    // Joins every file in logs, not only today's. Unlike logText in the camera tests, it does not
    // check the folder exists, and directory_iterator throws when it does not.
    std::string todayLog() const
    {
        std::string all;
        for (const auto &entry : fs::directory_iterator(rig.home.file("logs")))
            all += rig.home.read("logs/" + entry.path().filename().string());
        return all;
    }
};

TEST_F(AdminWindowTest, WrongCodeClosesTheWindowAfterASecondWithoutShowingThePages)
{
    rig.start("VelanoAdmin", "1111");
    // The wait is on the form having loaded, because with a wrong code the pages never appear.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.window->form().loaded(); }));
    EXPECT_FALSE(rig.pagesShown());
    EXPECT_TRUE(rig.window->isVisible()); // the second before it closes
    // 3000 ms leaves room for the one-second delay before the window closes.
    EXPECT_TRUE(rig.waitUntil([&] { return !rig.window->isVisible(); }, 3000));
    EXPECT_FALSE(rig.pagesShown());
    EXPECT_NE(todayLog().find("Stop Admin"), std::string::npos);
}

TEST_F(AdminWindowTest, RightCodeShowsTheMirrorPagesAndKeepsTheBoothPagesHidden)
{
    admin::AdminWindow &w = open();
    // The expected mirror title keeps two spaces after the dash.
    EXPECT_EQ(w.windowTitle(), "Velano -  Ustawienia");
    EXPECT_FALSE(control<QLabel>("Label_czekaj")->isVisible());
    QTabWidget *general = w.pageControl("PageControl2");
    EXPECT_EQ(general->currentWidget()->objectName(), "TabSheet21_");
    // The mirror shows TabSheet21_ while the booth's TabSheet21 in the same control stays hidden.
    // BoothModeShowsTheSisterProductsPages expects the reverse.
    EXPECT_FALSE(general->isTabVisible(general->indexOf(control<QWidget>("TabSheet21"))));
    QTabWidget *details = w.pageControl("PageControl4");
    for (const char *hidden : {"TabSheet4", "TabSheet24", "TabSheet25", "TntTabSheet6"})
        EXPECT_FALSE(details->isTabVisible(details->indexOf(control<QWidget>(hidden)))) << hidden;
    // Hidden pages still carry their loaded controls.
    EXPECT_EQ(control<QLineEdit>("rsSuperEdit2_")->text(), "9,00");
    // 60 is the idle time, the value the program test finds written as TimeOut=60.
    EXPECT_EQ(control<QLineEdit>("rsSuperEdit6_")->text(), "60");
}

TEST_F(AdminWindowTest, BoothModeShowsTheSisterProductsPages)
{
    admin::AdminWindow &w = open("TomselAdmin");
    EXPECT_EQ(w.windowTitle(), "Tomsel - Ustawienia");
    EXPECT_EQ(w.pageControl("PageControl2")->currentWidget()->objectName(), "TabSheet21");
    QTabWidget *details = w.pageControl("PageControl4");
    EXPECT_TRUE(details->isTabVisible(details->indexOf(control<QWidget>("TabSheet25"))));
    // The payment keys on that page are secrets: stars on the screen, the key underneath.
    for (const char *secret : {"Autokey", "Apikey"}) {
        // The keys must load non-empty and still be masked.
        EXPECT_EQ(control<QLineEdit>(secret)->echoMode(), QLineEdit::Password) << secret;
        EXPECT_FALSE(control<QLineEdit>(secret)->text().isEmpty()) << secret;
    }
}

TEST_F(AdminWindowTest, EditingAFieldAndPressingZapiszWritesTheKey)
{
    open();
    auto *idle = control<QLineEdit>("rsSuperEdit6_");
    // selectAll makes the typed keys replace the old value rather than append to it: rsSuperEdit6_
    // is saved as TimeOut.
    idle->selectAll();
    QTest::keyClicks(idle, "95");
    EXPECT_TRUE(rig.window->form().model().settingsChanged());
    // CheckBox18_ is saved as sound_on. ALButton15 then saves without showing any message box.
    control<QCheckBox>("CheckBox18_")->click();
    control<QPushButton>("ALButton15")->click();
    const std::string ini = rig.home.read("config.ini");
    EXPECT_NE(ini.find("TimeOut=95"), std::string::npos);
    EXPECT_NE(ini.find("sound_on=1"), std::string::npos);
    EXPECT_FALSE(rig.window->form().model().settingsChanged());
    EXPECT_TRUE(rig.answers.boxes().empty());
}

TEST_F(AdminWindowTest, PairedLiveViewBoxesFollowEachOther)
{
    open();
    // The two live-view boxes hold one setting, so clicking the one ticks the other.
    control<QCheckBox>("CheckBox16_")->click();
    EXPECT_TRUE(control<QCheckBox>("CheckBox16")->isChecked());
}

TEST_F(AdminWindowTest, ClosingWithUnsavedChangesAsksMessage75)
{
    open();
    const std::string before = rig.home.read("config.ini");
    control<QCheckBox>("CheckBox1_")->click();
    control<QPushButton>("Button2")->click(); // "Zamknij"; the box is answered "No"
    EXPECT_TRUE(rig.answers.sawBox("message75"));
    EXPECT_EQ(rig.answers.boxes().back().text, "Czy zapisać ustawienia");
    // Even with the answer "No", the window closes and config.ini stays byte for byte as it was.
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_EQ(rig.home.read("config.ini"), before);
}

TEST_F(AdminWindowTest, ClosingAndAnsweringYesSaves)
{
    open();
    // The answer is set before the close, so message75 is answered "Yes" and the change is
    // written.
    rig.answers.answerYes(true);
    control<QCheckBox>("CheckBox1_")->click(); // "Film na starcie", on by default
    rig.window->close();
    EXPECT_TRUE(rig.answers.sawBox("message75"));
    EXPECT_NE(rig.home.read("config.ini").find("StartFilm=0"), std::string::npos);
}

TEST_F(AdminWindowTest, AnInvalidPriceShowsMessage11AndWritesNothing)
{
    open("TomselAdmin");
    const std::string before = rig.home.read("config.ini");
    auto *price = control<QLineEdit>("cena1");
    price->selectAll();
    // "-2" is refused before anything is written: message11 appears and the file is unchanged.
    QTest::keyClicks(price, "-2");
    control<QPushButton>("Button49")->click();
    EXPECT_TRUE(rig.answers.sawBox("message11"));
    EXPECT_EQ(rig.home.read("config.ini"), before);
}

TEST_F(AdminWindowTest, PomocOpensThePagesHelpTopicAndLogsAMissingOne)
{
    // Only topic hs10.htm is copied, so the second help button finds its topic missing and must
    // log it.
    const fs::path help = fs::path(VELANO_SOURCE_DIR) / "data/lang_pol_admin/help";
    fs::create_directories(rig.home.file("lang_pol_admin/help"));
    fs::copy_file(help / "hs10.htm", rig.home.file("lang_pol_admin/help/hs10.htm"));
    open();
    // In a window of the admin, not the desktop's browser (which refuses to run as root).
    control<QPushButton>("ALButton5")->click();
    admin::HelpWindow *window = rig.window->helpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The help window shows the topic from the installation's language folder as a local file.
    EXPECT_EQ(window->browser()->source(),
              QUrl::fromLocalFile(QString::fromStdString(rig.home.file("lang_pol_admin/help/hs10.htm").string())));
    EXPECT_FALSE(window->browser()->toPlainText().isEmpty());
    control<QPushButton>("ALButton6")->click(); // "Szczegółowe": topic 30, not copied here
    // For a missing topic the help window shows text naming the file. The empty rig.opened shows
    // nothing was handed to the desktop opener.
    EXPECT_TRUE(window->browser()->toPlainText().contains("hs30.htm"));
    EXPECT_NE(todayLog().find("file not found: "), std::string::npos);
    EXPECT_TRUE(rig.opened.empty());
}

// The mirror's operator sees neither the prices nor the booth's details: whatever those
// hold, "Zapisz" saves and says so.
TEST_F(AdminWindowTest, MirrorSaveWithHiddenPricesSucceedsAndSaysSaved)
{
    // Price values the mirror never shows: the save must succeed whatever they hold.
    rig.home.write("config.ini", "[options]\r\nCena=0\r\nCena1=500\r\n");
    open();
    auto *idle = control<QLineEdit>("rsSuperEdit6_");
    idle->selectAll();
    QTest::keyClicks(idle, "75");
    // Button6 saves here; success shows LabelSaved with "Zapisano".
    control<QPushButton>("Button6")->click();
    EXPECT_FALSE(rig.answers.sawBox("message11"));
    EXPECT_NE(rig.home.read("config.ini").find("TimeOut=75"), std::string::npos);
    EXPECT_TRUE(control<QLabel>("LabelSaved")->isVisible());
    EXPECT_EQ(control<QLabel>("LabelSaved")->text(), "Zapisano");
    screenshot("zapisano");
    // Qt's own buttons speak the pages' language too.
    QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Tak");
    // LabelSaved hides itself again within five seconds.
    EXPECT_TRUE(rig.waitUntil([&] { return !control<QLabel>("LabelSaved")->isVisible(); }, 5000));
}

// A new access code counts only when typed the same twice.
TEST_F(AdminWindowTest, NewAccessCodeMustBeTypedTwice)
{
    open();
    auto *code = control<QLineEdit>("Edit2_");
    auto *repeat = control<QLineEdit>("Edit2_repeat");
    // ASSERT, because the lines after it dereference repeat.
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->echoMode(), QLineEdit::Password);
    code->selectAll();
    QTest::keyClicks(code, "4812");
    // The first save, with the repeat field still empty, shows kodpowtorz, and the code is not
    // saved.
    control<QPushButton>("Button6")->click();
    EXPECT_TRUE(rig.answers.sawBox("kodpowtorz"));
    EXPECT_FALSE(control<QLabel>("LabelSaved")->isVisible());
    repeat->selectAll();
    QTest::keyClicks(repeat, "4812");
    control<QPushButton>("Button6")->click();
    EXPECT_TRUE(control<QLabel>("LabelSaved")->isVisible());
    // The new code is stored under passd once both fields match.
    EXPECT_EQ(getfieldbyini("passd", "7259", true, kOptions, true, kBoothProduct, true), "4812");
}

// "Gadżety": a picture added to a category lands where the booth's drawing page reads its
// stickers, as a PNG (a GIF too), and the page's list of the category names it.
TEST_F(AdminWindowTest, GadgetsPageAddsAPictureTheBoothsStickersPageLists)
{
    open("TomselAdmin");
    rig.window->showPage("TntTabSheet6");
    admin::GadgetsPage *gadgets = rig.window->gadgetsPage();
    ASSERT_NE(gadgets, nullptr);
    EXPECT_TRUE(gadgets->isVisible());
    gadgets->addCategory("Ozdoby");
    const fs::path chosen = rig.home.root() / "czapka-imprezowa.gif";
    // A GIF file in the temporary root serves as the picture the operator chose.
    std::ofstream(chosen, std::ios::binary) << imaging::test::twoColourGif(30, 20, true);
    gadgets->addPictures({QString::fromStdString(chosen.string())});
    // Pictures are added in the background, so the test waits for busy to clear before checking.
    ASSERT_TRUE(rig.waitUntil([&] { return !gadgets->busy(); }));
    EXPECT_TRUE(rig.answers.boxes().empty());

    const std::vector<std::string> categories = imaging::iconCategoryFolders();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_TRUE(categories[0].ends_with("icons/Ozdoby"));
    // The saved name drops the dash: "czapka-imprezowa.gif" becomes "czapkaimprezowa.png".
    const imaging::PngPicture sticker = imaging::readPngPicture(categories[0] + "/czapkaimprezowa.png");
    EXPECT_EQ(sticker.image.width(), 30);
    EXPECT_TRUE(sticker.image.hasAlpha());
    auto *list = control<QListWidget>("ListGadgets");
    ASSERT_EQ(list->count(), 1);
    EXPECT_FALSE(control<QLabel>("ImageGadgetPreview")->pixmap().isNull()); // the added one is shown
    screenshot("gadzety");

    list->item(0)->setSelected(true);
    // Removing the selected item also deletes its file from the category folder.
    gadgets->removeSelected();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(fs::exists(categories[0] + "/czapkaimprezowa.png"));
}

TEST_F(AdminWindowTest, AboutPageOpensTheChangeListAndTheLinks)
{
    // zmiani.txt is not read; zmiany.txt is written so the change-list link has a local file to
    // open.
    rig.home.write("zmiany.txt", "1.0.0\n");
    open();
    rig.window->showPage("TabSheet6");
    EXPECT_EQ(control<QLabel>("LabelVersion")->text(), "Wersja");
    EXPECT_EQ(control<QLabel>("LabelVersionNumber")->text(), VELANO_VERSION);
    // Emitting linkActivated runs the same handler a click on the link would. Both links reach the
    // recording opener in order: first the local change list, then a web address.
    emit control<QLabel>("Label103")->linkActivated("#");
    emit control<QLabel>("Label107")->linkActivated("#");
    ASSERT_EQ(rig.opened.size(), 2u);
    EXPECT_TRUE(rig.opened[0].toLocalFile().endsWith("/zmiany.txt"));
    EXPECT_TRUE(rig.opened[1].host().endsWith(".example"));
}

} // namespace
} // namespace velano
