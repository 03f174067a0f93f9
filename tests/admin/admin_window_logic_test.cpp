// Closing, page changes, the reset buttons, help topics and operator edits.
#include "admin_fixture.h"

namespace velano::admin {
namespace {

TEST_F(AdminTest, ClosingWithUnsavedChangesAsksAndSavesOnYes)
{
    // Answering No still lets the window close: question message75 is shown once and TimeOut keeps
    // its stored 60, so nothing was written.
    open();
    form().setValue("rsSuperEdit6_", "45");
    ui.answerYes = false;
    EXPECT_TRUE(form().formClose());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"message75"});
    EXPECT_EQ(ini("TimeOut"), "60");

    open();
    form().setValue("rsSuperEdit6_", "45");
    // With the patterns also marked changed, answering Yes writes the edited TimeOut and stores
    // the patterns exactly once.
    form().model().setPatternsChanged(true);
    ui.answerYes = true;
    ui.messages.clear();
    EXPECT_TRUE(form().formClose());
    EXPECT_EQ(ini("TimeOut"), "45");
    EXPECT_EQ(ui.patternStores, 1);

    // Nothing changed: no question.
    open();
    ui.messages.clear();
    EXPECT_TRUE(form().formClose());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AdminTest, ClosingStaysOpenWhenTheChosenSaveIsRefused)
{
    // In the booth product this edit makes the save fail with message14 after the question, so
    // formClose returns false and the edit stays pending.
    openBooth();
    form().setValue("rsSuperEdit26", "9");
    EXPECT_FALSE(form().formClose());
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"message75", "message14"}));
    EXPECT_TRUE(form().model().settingsChanged());
}

TEST_F(AdminTest, PageChangesReloadTheSendCountersAndStartTheCameraPages)
{
    open();
    setIni("count_sms", "12");
    // TabSheet2 rereads count_sms from the ini into count_s and starts no camera page.
    form().pageChanged("TabSheet2");
    EXPECT_EQ(at("count_s").text, "12");
    EXPECT_TRUE(ui.cameras.empty());

    form().pageChanged("TabSheet22");
    EXPECT_EQ(ui.cameras, std::vector<std::string>{"TabSheet22"});
    // Back to "Ogólne" from another top page with "Kamera" still chosen inside.
    form().pageChanged("TabSheet1");
    // Each arrival on the camera page starts it again, so the list grows to two.
    EXPECT_EQ(ui.cameras.size(), 2u);
    EXPECT_EQ(ui.cameras.back(), "TabSheet22");
}

TEST_F(AdminTest, ResetButtonsWriteAtOnce)
{
    setIni("count_www", "9");
    open();
    // The reset writes count_www as 0 straight to the ini, with no save step, and blanks the field
    // that showed it.
    form().resetSendCounters();
    EXPECT_EQ(ini("count_www"), "0");
    EXPECT_EQ(at("count_w").text, "");

    setfieldbyini("opcje03", "max40print", true, "options", true, "Velano", true);
    // The printed count lives inside the opcje03 text, so only its number is rewritten (max40print
    // to max0print) and rsSuperEdit25_ goes blank.
    form().resetPrintedCount();
    EXPECT_EQ(reg("opcje03", "Velano"), "max0print");
    EXPECT_EQ(at("rsSuperEdit25_").text, "");
}

TEST_F(AdminTest, HelpTopicsFollowTheProduct)
{
    open();
    // One button leads to a different topic per product: ALButton9 is 20 here and 30 in the booth;
    // a control with no topic gives 0.
    EXPECT_EQ(form().helpTopic("ALButton9"), 20);
    EXPECT_EQ(form().helpTopic("ALButton11"), 40);
    EXPECT_EQ(form().helpTopic("Button6"), 0);
    EXPECT_EQ(form().helpPath("ALButton10"), home.file("lang_pol_admin/help/hs60.htm").string());
    openBooth();
    EXPECT_EQ(form().helpTopic("ALButton9"), 30);
    EXPECT_EQ(form().helpTopic("ALButton12"), 80);
}

TEST_F(AdminTest, AMissingHelpPageIsLoggedAndOpenedAnyway)
{
    open();
    const std::string page = home.file("lang_pol_admin/help/hs10.htm").string();
    // hs10.htm is absent from the temporary home, yet the page is still opened and its path is
    // logged as not found.
    form().showHelp("ALButton5");
    EXPECT_EQ(ui.helpOpened, std::vector<std::string>{page});
    EXPECT_NE(log().find("file not found: " + page), std::string::npos);
}

TEST_F(AdminTest, EditsThatDoNotFitTheirControlAreRefused)
{
    open();
    // Each pair fails its control's check and throws std::invalid_argument; the line after the
    // loop shows no refused edit marked the settings changed.
    for (const auto &[control, value] : std::vector<std::pair<std::string, std::string>>{{"CheckBox1_", "yes"},
                                                                                         {"ComboBox13_", "3"},
                                                                                         {"RadioGroup1_", "-1"},
                                                                                         {"rsSuperEdit8_", "24:00"},
                                                                                         {"conbolanglist", "0,7"},
                                                                                         {"NoSuchControl", "1"}})
        EXPECT_THROW(form().setValue(control, value), std::invalid_argument) << control << "=" << value;
    EXPECT_FALSE(form().model().settingsChanged());

    form().setValue("rsSuperEdit8_", "21:30");
    EXPECT_TRUE(form().model().settingsChanged());
    ASSERT_TRUE(form().saveSettings());
    // A time is stored as minutes after midnight: 21 × 60 + 30 = 1290.
    EXPECT_EQ(ini("offtime"), "1290");
    // The access code never leaves the window in the clear; its mask changes nothing.
    EXPECT_EQ(form().valueOf("Edit2_"), "****");
    // Writing the shown mask back counts as no edit, so passd keeps 7259.
    form().setValue("Edit2_", "****");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(reg("passd", "Velano"), "7259");
}

} // namespace
} // namespace velano::admin
