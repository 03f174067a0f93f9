// "Zapisz": the validations that write nothing, and every special stored form.
#include "admin_fixture.h"

#include "counters.h"

#include <cstdlib>
#include <map>

namespace velano::admin {
namespace {

// Controls to set; the single expected message key, or nullptr when the save goes through; and
// Cena as stored after a successful save.
struct PriceCase {
    const char *name;
    std::map<std::string, std::string> fields;
    const char *message; // nullptr: saved
    const char *storedCena;
};

class Prices : public AdminTest, public ::testing::WithParamInterface<PriceCase> {};

// Each case edits price fields on the booth copy and checks either a refusal with one message or
// the rounded stored price.
TEST_P(Prices, AreValidatedAndStoredAsRoundedHundredths)
{
    const PriceCase &c = GetParam();
    openBooth(); // "Platnosci" is a page of the booth copy
    // A first save writes every key, so before holds a complete file that a refused save can be
    // compared with byte for byte.
    ASSERT_TRUE(form().saveSettings());
    const std::string before = configBytes();
    // setValue sets a control as an operator would; the form counts as changed until a save
    // succeeds.
    for (const auto &[field, value] : c.fields)
        form().setValue(field, value);
    const bool saved = form().saveSettings();
    if (c.message) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(configBytes(), before) << "a refused save writes nothing";
        // A refused save keeps the unsaved edits pending.
        EXPECT_TRUE(form().model().settingsChanged());
    } else {
        EXPECT_TRUE(saved);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(ini("Cena"), c.storedCena);
        EXPECT_FALSE(form().model().settingsChanged());
    }
}

// Worked cases: 12,345 is 1234.5 hundredths, rounded up to 1235. 9,995 gives exactly 1000, with no
// binary loss. 7.5 is accepted with a dot and stored as 750. A free base price is refused
// alongside any paid extra, here 0,01 on cena4, and any negative price or extra is refused as
// well.
INSTANTIATE_TEST_SUITE_P(
    Cases, Prices,
    ::testing::Values(PriceCase{"FreeWithoutExtras", {{"rsSuperEdit2_", "0"}}, nullptr, "0"},
                      PriceCase{"FreeWithAPaidCopy", {{"rsSuperEdit2_", "0"}, {"cena4", "0,01"}}, "message11", ""},
                      PriceCase{"NegativePrice", {{"rsSuperEdit2_", "-1"}}, "message11", ""},
                      PriceCase{"NegativeExtra", {{"cena2", "-0.5"}}, "message11", ""},
                      PriceCase{"ThousandthsRoundUp", {{"rsSuperEdit2_", "12,345"}}, nullptr, "1235"},
                      PriceCase{"NoBinaryRoundingLoss", {{"rsSuperEdit2_", "9,995"}}, nullptr, "1000"},
                      PriceCase{"DotSeparator", {{"rsSuperEdit2_", "7.5"}}, nullptr, "750"},
                      PriceCase{"TextCountsAsZero", {{"rsSuperEdit2_", "abc"}}, nullptr, "0"}),
    [](const auto &info) { return std::string(info.param.name); });

class ShotsPerIdentifier : public AdminTest, public ::testing::WithParamInterface<const char *> {};

// Both 0 and 4 fall outside one to three, and each is refused the same way.
TEST_P(ShotsPerIdentifier, OutsideOneToThreeIsRefusedAndTheFieldResetToThree)
{
    openBooth();
    ASSERT_TRUE(form().saveSettings());
    const std::string before = configBytes();
    // The timeout edit rides along to show that a refused save drops the valid edits too.
    form().setValue("rsSuperEdit26", GetParam());
    form().setValue("rsSuperEdit6", "99");
    EXPECT_FALSE(form().saveSettings());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"message14"});
    EXPECT_EQ(ui.texts.at(0), "Niepoprawna \"Ilość ujęć dla ID\"");
    // The refusal resets the field to 3, so the immediate retry passes and now stores the timeout.
    EXPECT_EQ(at("rsSuperEdit26").text, "3");
    EXPECT_EQ(configBytes(), before);
    EXPECT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("TimeOut"), "99");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShotsPerIdentifier, ::testing::Values("0", "4"));

// The mirror's operator cannot see "Platnosci" or the booth's "Szczegółowe": prices and
// shot counts the booth copy left behind must not refuse the mirror's every save.
TEST_F(AdminTest, MirrorModeSavesWhatItShowsWhateverTheHiddenPagesHold)
{
    // Cena 0 with Cena3 500 is the free-with-paid-extra pair the booth copy refuses, and 7 lies
    // outside the booth's one to three shots.
    home.write("config.ini", "[options]\r\nCena=0\r\nCena3=500\r\ncountidentyfi=7\r\n");
    open();
    form().setValue("rsSuperEdit6_", "77");
    EXPECT_TRUE(form().saveSettings());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ini("TimeOut"), "77");
    EXPECT_EQ(ini("Cena3"), "500"); // the booth's prices stay as they were
}

TEST_F(AdminTest, BoothModeNeedsAServiceShown)
{
    openBooth();
    // Unticks all three service boxes; the booth copy refuses to save with none shown.
    for (const char *box : {"CheckBox27", "CheckBox25", "CheckBox3"})
        form().setValue(box, "0");
    EXPECT_FALSE(form().saveSettings());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"message31"});
    form().setValue("CheckBox27", "1");
    EXPECT_TRUE(form().saveSettings());
    // CheckBox27 is stored as showidentyf.
    EXPECT_EQ(ini("showidentyf"), "1");
}

// The combo index to set, and the but_start and ButComON texts the save must write for it.
struct StartCase {
    int index;
    const char *butStart;
    const char *butComOn;
};

class StartTrigger : public AdminTest, public ::testing::WithParamInterface<StartCase> {};

// A save followed by a reopen checks both directions of the mapping.
TEST_P(StartTrigger, OneComboStoresTwoKeys)
{
    open();
    form().setValue("ComboBox13_", std::to_string(GetParam().index));
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("but_start"), GetParam().butStart);
    EXPECT_EQ(ini("ButComON"), GetParam().butComOn);
    // Reopening loads the two keys back to the same combo index.
    open();
    EXPECT_EQ(at("ComboBox13_").itemIndex, GetParam().index);
}

// The three items map to (but_start, ButComON) pairs 0,0, then 1,0, then 1,1.
INSTANTIATE_TEST_SUITE_P(Cases, StartTrigger,
                         ::testing::Values(StartCase{0, "0", "0"}, StartCase{1, "1", "0"}, StartCase{2, "1", "1"}));

TEST_F(AdminTest, SmsPasswordKeptReplacedByItsDigestOrRestored)
{
    const std::string builtIn = "4e1d0c8a9f2b7e63a5d18c0f6b2e9a47";
    // An older version's digest in clear reads, and is stored encrypted.
    setIni("pass_sms", "0123456789abcdef0123456789abcdef");
    open();
    ASSERT_TRUE(form().saveSettings());
    // getfieldbyini with true returns the digest in clear, while the raw ini text checked next
    // starts with AES:.
    EXPECT_EQ(getfieldbyini("pass_sms", "", true), "0123456789abcdef0123456789abcdef")
        << "an untouched field changes nothing";
    EXPECT_EQ(ini("pass_sms").value_or("").rfind("AES:", 0), 0u) << ini("pass_sms").value_or("");

    // A typed password is stored as its digest, which must not appear in clear in the raw text,
    // and the field returns to its mask.
    form().setValue("Edit18i", "tajne");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(getfieldbyini("pass_sms", "", true), "77f869401de682f60e0e749493ab793d");
    EXPECT_EQ(ini("pass_sms").value_or("").find("77f869401de682f60e0e749493ab793d"), std::string::npos);
    EXPECT_EQ(at("Edit18i").text, "XXXXXXX");

    // Text of spaces only restores the built-in digest instead of storing a blank one.
    form().setValue("Edit18i", "   ");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(getfieldbyini("pass_sms", "", true), builtIn);
    EXPECT_EQ(at("Edit18i").text, "XXXXXXX");

    // An emptied gateway address or login takes its default again.
    form().setValue("Edit16i", "");
    form().setValue("Edit17i", "konto");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("url_sms"), findEntry("options", "url_sms")->defaultValue);
    EXPECT_EQ(at("Edit16i").text, findEntry("options", "url_sms")->defaultValue);
    EXPECT_EQ(ini("user_sms"), "konto");
}

// Covers the three outcomes for the masked e-mail password: kept, replaced, and cleared.
TEST_F(AdminTest, EmailPasswordKeptUnderItsMaskClearedOrReplaced)
{
    setIni("email_passi", scramble("stare"));
    open();
    ASSERT_EQ(at("Edit13_").text, "XXXXXX");
    // Saving with the mask untouched keeps the old password.
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(getfieldbyini("email_passi", "", true), "stare");

    form().setValue("Edit13_", "nowe");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(getfieldbyini("email_passi", "", true), "nowe");
    EXPECT_NE(ini("email_passi"), "nowe") << "stored scrambled";
    EXPECT_EQ(at("Edit13_").text, "XXXXXX");

    // Emptying the field stores an empty password instead of keeping the old one.
    form().setValue("Edit13_", "");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("email_passi"), "");
}

// Mirror mode hides these booth keys, yet its save still writes the file, so each must come back
// exactly as seeded.
TEST_F(AdminTest, MirrorModeWritesHiddenBoothKeysBackUnchanged)
{
    // Booth-page keys across three sections, each seeded with a value the mirror window does not
    // show.
    const std::map<std::pair<std::string, std::string>, std::string> boothValues = {
        {{"options", "limit_w"}, "17"},       {{"options", "Cena"}, "1234"},
        {{"options", "countidentyfi"}, "2"},  {{"options", "showidentyf"}, "1"},
        {{"options", "emailname"}, "Studio"}, {{"options", "old_mig"}, "0"},
        {{"options", "wyb_color_tlo"}, "1"},  {{"options", "bliktest"}, "0"},
        {{"options", "chngegreen"}, "0"},     {{"options", "Autorun"}, "1"},
        {{"options", "multig"}, "1,5"},       {{"options", "PortCom"}, "3"},
        {{"Wrzutnik", "kanal7"}, "30"},       {{"Kwotalicznik", "countglb"}, "123456"},
        {{"options", "print_once_typ"}, "3"}, {{"options", "static_email"}, "biuro@studio.example"},
    };
    for (const auto &[where, value] : boothValues)
        setIni(where.second, value, where.first);
    open();
    ASSERT_TRUE(form().saveSettings());
    for (const auto &[where, value] : boothValues)
        EXPECT_EQ(ini(where.second, where.first), value) << where.first << "/" << where.second;
    EXPECT_TRUE(ui.autostart.empty()) << "the autostart entry belongs to the sister product";
}

TEST_F(AdminTest, DecimalAndComboSpecialForms)
{
    // A dot decimal in the file is rewritten with a comma on the first save.
    setIni("multig", "0.6");
    openBooth();
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("multig"), "0,6");
    // ComboBox14 at index 1 stores old_mig 1, but ComboBox15 at index 1 stores wyb_color_tlo 0, so
    // that combo's index and key run opposite.
    form().setValue("ComboBox14", "1");
    form().setValue("ComboBox15", "1");
    form().setValue("start_multi", "1.25");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("old_mig"), "1");
    EXPECT_EQ(ini("wyb_color_tlo"), "0");
    EXPECT_EQ(ini("multig"), "1,25");
}

TEST_F(AdminTest, ALoadFollowedByASaveWithoutEditsChangesNothing)
{
    open();
    // The first save fills in every default, so later comparisons start from a complete file.
    ASSERT_TRUE(form().saveSettings());
    const std::string config = configBytes();
    const std::string velano = reg("passd", "Velano") + reg("opcje01", "Velano") + reg("opcje02", "Velano");
    // Reopening and saving in each mode must reproduce the file byte for byte and leave the Velano
    // registry values alone.
    for (const char *title : {"VelanoAdmin", "TomselAdmin"}) {
        open(title);
        ASSERT_TRUE(form().saveSettings());
        EXPECT_EQ(configBytes(), config) << title;
    }
    EXPECT_EQ(reg("passd", "Velano") + reg("opcje01", "Velano") + reg("opcje02", "Velano"), velano);
}

// Counters change on disk between the open and the save; the save must keep those newer counts,
// not the ones it loaded.
TEST_F(AdminTest, CountsTheBoothMakesWhileTheWindowIsOpenAreKept)
{
    open();
    ASSERT_TRUE(form().saveSettings());
    open();
    // These writes happen after the load, so the form still holds the earlier counts.
    UsageCounters().CountSheets(2); // the booth prints meanwhile
    setIni("count_email", "5");     // and sends an e-mail
    form().setValue("rsSuperEdit6_", "120");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("countglb", "Paperlicznik"), "2");
    EXPECT_EQ(ini("licznik"), "698");
    EXPECT_EQ(ini("count_email"), "5");

    // A count the operator edits is written.
    form().setValue("rsSuperEdit3_", "500");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("licznik"), "500");
}

TEST_F(AdminTest, ScrambledValuesGoUnderTheModesProduct)
{
    open();
    // Mirror mode writes passd and the composed opcje values under Velano only. opcje01 embeds the
    // number as max250print, and opcje02 embeds the box as max1on.
    form().setValue("Edit2_", "1111");
    form().setValue("rsSuperEdit21_", "250");
    form().setValue("CheckBox23_", "1");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(reg("passd", "Velano"), "1111");
    EXPECT_EQ(reg("opcje01", "Velano"), "max250print");
    EXPECT_EQ(reg("opcje02", "Velano"), "max1on");
    // Tomsel's values stay at their defaults.
    EXPECT_EQ(reg("passd", "Tomsel"), "7259");
    EXPECT_EQ(reg("opcje01", "Tomsel"), "max0print");

    // The booth shows the code saved by the mirror on Edit2_, but its own Edit2 saves under Tomsel
    // only.
    openBooth();
    EXPECT_EQ(at("Edit2_").text, "1111");
    form().setValue("Edit2", "2222");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(reg("passd", "Tomsel"), "2222");
    EXPECT_EQ(reg("passd", "Velano"), "1111");
}

// Camera choice, live-view boxes to tick, seeded TimerCap32, and the value expected after the
// save.
struct TimerCapCase {
    const char *name;
    const char *canon;
    std::vector<std::string> boxes;
    const char *stored;
    const char *expected;
};

class TimerCap : public AdminTest, public ::testing::WithParamInterface<TimerCapCase> {};

TEST_P(TimerCap, FollowsTheWebCameraLiveViewOptions)
{
    const TimerCapCase &c = GetParam();
    setIni("canon", c.canon);
    setIni("TimerCap32", c.stored);
    open();
    for (const std::string &box : c.boxes)
        form().setValue(box, "1");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("TimerCap32"), c.expected);
}

// Worked cases: with a web camera (canon 0) and no live-view box, TimerCap32 is stored as 0. With
// a live-view box, a low 3 is raised to 40 while 25 stays. With the Canon camera, the stored 7 is
// left as it is.
INSTANTIATE_TEST_SUITE_P(Cases, TimerCap,
                         ::testing::Values(TimerCapCase{"WebCameraWithoutOptions", "0", {}, "40", "0"},
                                           TimerCapCase{"WebCameraFrameTooFast", "0", {"ALCheckBox5_"}, "3", "40"},
                                           TimerCapCase{"WebCameraKeepsItsRate", "0", {"CheckBox24"}, "25", "25"},
                                           TimerCapCase{"CanonLeavesIt", "1", {}, "7", "7"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Ticking one box of each pair also ticks its twin, and the save writes both live-view keys.
TEST_F(AdminTest, PairedLiveViewBoxesStoreTheirKeys)
{
    open();
    form().setValue("CheckBox16", "1"); // the Canon page's twin of the mirror box
    // Each box ticks its twin on the other page, as the two checks below show.
    form().setValue("ALCheckBox5_", "1");
    EXPECT_TRUE(at("CheckBox16_").checked);
    EXPECT_TRUE(at("ALCheckBox5").checked);
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("norvik_viewc"), "1");
    EXPECT_EQ(ini("norvik_view"), "1");
    EXPECT_EQ(ini("ram_online"), "1");
    EXPECT_EQ(ini("green_online"), "0");
}

// The mirror's countdown is a checkbox over a number that the booth field edits directly.
TEST_F(AdminTest, MirrorCountdownBoxSwitchesWithoutLosingTheNumber)
{
    setIni("delay_odlicz", "8");
    open();
    ASSERT_TRUE(at("rsSuperEdit20_").checked);
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("delay_odlicz"), "8");
    // Unticking stores 0, and ticking again stores 1 instead of the earlier 8.
    form().setValue("rsSuperEdit20_", "0");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("delay_odlicz"), "0");
    form().setValue("rsSuperEdit20_", "1");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("delay_odlicz"), "1");
}

// Language controls load from and save to folder names.
TEST_F(AdminTest, LanguagesStoreTheChosenFolders)
{
    setIni("languagelist", "lang_pol;lang_eng");
    setIni("language_admin", "lang_rus_admin"); // not in the list: kept while untouched
    openBooth();
    EXPECT_EQ(form().adminCharset(), 204);
    // Both listed folders load as checked items.
    EXPECT_EQ(at("conbolanglist").itemChecked, (std::vector<bool>{true, true}));
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("language_admin"), "lang_rus_admin");
    EXPECT_EQ(ini("languagelist"), "lang_pol;lang_eng");

    // The three controls store folder names: the list keeps only lang_eng, coblang index 0 stores
    // lang_pol, and cobadmlang index 1 stores lang_eng_admin.
    form().setValue("conbolanglist", "1");
    form().setValue("coblang", "0");
    form().setValue("cobadmlang", "1");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("languagelist"), "lang_eng");
    EXPECT_EQ(ini("language"), "lang_pol");
    EXPECT_EQ(ini("language_admin"), "lang_eng_admin");
}

// A new operator on a system in another language: the first "Zapisz" writes the booth's
// guest language (its own default, not the system's) and the language the window shows.
TEST_F(AdminTest, FirstSaveOnAnEnglishSystemKeepsTheBoothPolish)
{
    for (const char *mode : {"VelanoAdmin", "TomselAdmin"}) {
        SCOPED_TRACE(mode);
        home.write("config.ini", "[options]\r\n");
        // LC_ALL is saved and restored around the open and save so that later tests see the
        // original locale. The ASSERT comes after the restore because it returns early on failure.
        const char *saved = std::getenv("LC_ALL");
        const std::string before = saved ? saved : "";
        setenv("LC_ALL", "C.UTF-8", 1);
        open(mode);
        const bool stored = form().saveSettings();
        if (saved)
            setenv("LC_ALL", before.c_str(), 1);
        else
            unsetenv("LC_ALL");
        ASSERT_TRUE(stored);
        EXPECT_EQ(ini("language"), "lang_pol");
        EXPECT_EQ(ini("languagelist"), "lang_pol");
        // The window's own language: the mirror's is Polish, the sister product's follows the system.
        EXPECT_EQ(ini("language_admin"), std::string(mode) == "VelanoAdmin" ? "lang_pol_admin" : "lang_eng_admin");
    }
}

// Covers the booth-only Cursor and Autorun keys and the call that writes the autostart entry.
TEST_F(AdminTest, BoothModeWritesItsOwnKeysAndTheAutostartEntry)
{
    // Cursor is seeded with 1 so that unticking CheckBox5 shows up as a change to 0.
    setIni("Cursor", "1");
    openBooth();
    form().setValue("CheckBox5", "0");
    form().setValue("ALCheckAutorun", "1");
    // The fake reports the autostart write as failed; the save still succeeds and shows message78.
    ui.autostartWorks = false;
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("Cursor"), "0");
    EXPECT_EQ(ini("Autorun"), "1");
    EXPECT_EQ(ui.autostart, std::vector<bool>{true});
    EXPECT_EQ(ui.messages, std::vector<std::string>{"message78"});
}

TEST_F(AdminTest, MirrorCursorBoxTakesEffect)
{
    open();
    // The mirror's twin box writes the same Cursor key.
    form().setValue("CheckBox5_", "0");
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("Cursor"), "0");
}

} // namespace
} // namespace velano::admin
