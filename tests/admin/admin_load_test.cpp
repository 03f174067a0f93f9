// Opening the settings window: mode, pages, the load of every setting, the gate.
#include "admin_fixture.h"

#include "catalogue.h"
#include "form_controls.h"

#include <set>

namespace velano::admin {
namespace {

// Parameterised by window title; the instantiation below runs it once per mode.
class FreshInstallation : public AdminTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(FreshInstallation, FirstSaveWritesEveryCatalogueKeyAndTheScrambledRegistryValues)
{
    AdminForm &window = open(GetParam());
    ASSERT_TRUE(window.loaded());
    // On failure this prints the message keys the fake was shown, which name the validation that
    // refused.
    ASSERT_TRUE(window.saveSettings()) << ::testing::PrintToString(ui.messages);

    // After the first save of a fresh installation, every catalogue entry must be stored: registry
    // entries under both products with their defaults, and the rest as a present key in its own
    // section.
    for (const CatalogueEntry &entry : catalogue()) {
        if (entry.key == "CanonTvBulb")
            continue; // only the camera page's own button writes it
        if (entry.stored == Stored::Registry) {
            for (const char *product : {"Velano", "Tomsel"})
                EXPECT_EQ(reg(entry.key, product), entry.defaultValue) << entry.key << " " << product;
            continue;
        }
        EXPECT_TRUE(ini(entry.key, entry.section)) << entry.section << "/" << entry.key;
    }
    // The stored registry text is scrambled, never the value itself.
    const auto stored = registry().readString(RegistryHive::CurrentUser, productRegistryKey("Velano"), "passd");
    ASSERT_TRUE(stored);
    // Searches the raw stored text for the default passd value. Finding it there would mean the
    // value went into the registry unscrambled.
    EXPECT_EQ(stored->find("7259"), std::string::npos);
    // Defaults appear in their stored forms: a decimal with a comma, and a price in hundredths,
    // where 900 means 9,00.
    EXPECT_EQ(ini("multig"), "0,6");
    EXPECT_EQ(ini("Cena"), "900");
    EXPECT_EQ(ini("kanal6", "Wrzutnik"), "500");
}

INSTANTIATE_TEST_SUITE_P(BothModes, FreshInstallation, ::testing::Values("VelanoAdmin", "TomselAdmin"));

// One stored closing time: offtime and min as seeded, the HH:MM text both fields show, and offtime
// as stored after the load and after a save.
struct ClosingTimeCase {
    const char *name;
    const char *offtime;
    const char *min; // nullptr: absent
    const char *shown;
    const char *storedAfterLoad;
    const char *storedAfterSave;
};

class ClosingTime : public AdminTest, public ::testing::WithParamInterface<ClosingTimeCase> {};

TEST_P(ClosingTime, HoursOfOlderInstallationsBecomeMinutesOnce)
{
    const ClosingTimeCase &c = GetParam();
    setIni("offtime", c.offtime);
    if (c.min)
        setIni("min", c.min);
    open();
    // The mirror field and its booth twin show the same converted time.
    EXPECT_EQ(at("rsSuperEdit8_").text, c.shown);
    EXPECT_EQ(at("rsSuperEdit8").text, c.shown);
    // The load itself marks offtime as minutes by writing min=1.
    EXPECT_EQ(ini("min"), "1");
    // The booth must never read hours as minutes: both keys change together.
    EXPECT_EQ(ini("offtime"), c.storedAfterLoad);
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("offtime"), c.storedAfterSave);
}

// Worked cases: 23 hours without min becomes 23×60 = 1380 and shows 23:00. Hour 7 with min 0 gives
// 420. 1035 minutes is 17×60+15 and shows 17:15. 1500 minutes, past a day's 1440, is kept by the
// load but shows 00:00, so the next save stores 0.
INSTANTIATE_TEST_SUITE_P(Cases, ClosingTime,
                         ::testing::Values(ClosingTimeCase{"HoursWithoutMin", "23", nullptr, "23:00", "1380", "1380"},
                                           ClosingTimeCase{"HoursWithMinZero", "7", "0", "07:00", "420", "420"},
                                           ClosingTimeCase{"MinutesPastMidnightWrap", "1500", "1", "00:00", "1500",
                                                           "0"},
                                           ClosingTimeCase{"Minutes", "1035", "1", "17:15", "1035", "1035"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AdminTest, CombosLoadFromTheirStoredForms)
{
    // but_start 0 with ButComON 1 is a pair no save writes (see StartTrigger), yet it still loads
    // as index 1.
    setIni("but_start", "0");
    setIni("ButComON", "1");
    // save_sub 5 lies outside the combo's items, so it loads as the first item and the save stores
    // it back as 0.
    setIni("save_sub", "5");
    setIni("old_mig", "0");
    // old_mig 0 selects index 0, and wyb_color_tlo 1 also selects index 0. That second combo is
    // stored inverted, as DecimalAndComboSpecialForms shows.
    setIni("wyb_color_tlo", "1");
    // canon 1 selects the radio group's second item, which enables Button12.
    setIni("canon", "1");
    open();
    EXPECT_EQ(at("ComboBox13_").itemIndex, 1);
    EXPECT_EQ(at("ComboBox13").itemIndex, 1);
    EXPECT_EQ(at("Combo_sub_arc").itemIndex, 0);
    EXPECT_EQ(at("ComboBox14").itemIndex, 0);
    EXPECT_EQ(at("ComboBox15").itemIndex, 0);
    EXPECT_EQ(at("RadioGroup1_").itemIndex, 1);
    // The Canon page's buttons work only with the Canon camera chosen.
    EXPECT_TRUE(at("Button12").enabled);
    EXPECT_FALSE(at("Button10").enabled);
    ASSERT_TRUE(form().saveSettings());
    EXPECT_EQ(ini("save_sub"), "0");
}

TEST_F(AdminTest, ValuesShowInTheirFieldsAndInvalidNumbersLoadAsZero)
{
    // Text in a numeric key loads as 0 instead of failing the load.
    setIni("TimeOut", "abc");
    // Hundredths show with a comma, so 1250 appears as 12,50 and the daily counter 1234 as 12,34;
    // countglb is a plain count and shows as stored.
    setIni("Cena", "1250");
    setIni("countday", "1234", "Kwotalicznik");
    setIni("countglb", "77", "paperlicznik");
    setIni("email_passi", scramble("tajne"));
    setIni("delay_odlicz", "0");
    open();
    EXPECT_EQ(at("rsSuperEdit6_").text, "0");
    EXPECT_EQ(at("rsSuperEdit2_").text, "12,50");
    EXPECT_EQ(at("rsSuperEdit10").text, "12,34");
    EXPECT_EQ(at("rsSuperEdit13_").text, "77");
    // A stored e-mail password shows only as a six-X mask on the mirror field and leaves the booth
    // field empty; the SMS password field shows a seven-X mask.
    EXPECT_EQ(at("Edit13_").text, "XXXXXX");
    EXPECT_EQ(at("Edit13").text, "");
    EXPECT_EQ(at("Edit18i").text, "XXXXXXX");
    // A countdown delay of 0 unchecks the mirror's box while the booth field keeps the number 0.
    EXPECT_FALSE(at("rsSuperEdit20_").checked);
    EXPECT_EQ(at("rsSuperEdit20").text, "0");
    // The coin channels read without writing their defaults back.
    EXPECT_EQ(at("moneta2").text, "20");
    EXPECT_FALSE(ini("kanal2", "Wrzutnik"));
}

TEST_F(AdminTest, TheTitleDecidesTheProductAndItsPages)
{
    // A lowercase title still opens mirror mode, with Velano as the product.
    open("velanoadmin");
    EXPECT_TRUE(form().mirrorMode());
    EXPECT_EQ(form().caption(), "Velano -  Ustawienia");
    EXPECT_EQ(at("Label101").text, "Velano");
    EXPECT_TRUE(at("TabSheet21_").visible);
    EXPECT_FALSE(at("TabSheet21").visible);
    EXPECT_FALSE(at("TabSheet25").visible);
    EXPECT_FALSE(at("CheckBox16").visible); // the Canon page's live-view group
    // The general page control starts on the mirror's own general tab.
    EXPECT_EQ(at(kGeneralPageControl).items.at(at(kGeneralPageControl).itemIndex), "TabSheet21_");
    // The gate is asked once per open, with the Polish admin language folder and the product.
    EXPECT_EQ(ui.gateCalls, std::vector<std::string>{"lang_pol_admin|Velano"});

    open("TomselAdmin");
    EXPECT_FALSE(form().mirrorMode());
    EXPECT_EQ(form().caption(), "Tomsel - Ustawienia");
    EXPECT_EQ(form().helpFileName(), "_tomsel.chm");
    EXPECT_FALSE(at("TabSheet4_").visible);
    EXPECT_TRUE(at("TabSheet25").visible);
    EXPECT_TRUE(at("TabSheet10").visible);
    EXPECT_TRUE(at("CheckBox16").visible);
    // Compares from the bar onward, so only the product is checked and not the language folder.
    EXPECT_EQ(ui.gateCalls.back().substr(ui.gateCalls.back().find('|')), "|Tomsel");
}

TEST_F(AdminTest, EveryControlOfTheTableExistsOnceInTheModel)
{
    open();
    for (const ControlSpec &spec : formControls())
        EXPECT_TRUE(form().model().has(spec.name)) << spec.name;
    for (const std::string &control : catalogueControls())
        EXPECT_TRUE(findControl(control)) << control << " edits a key but is not on a page";
    std::set<std::string> names;
    // set::insert reports false on a repeat, which flags a duplicate name in the table.
    for (const ControlSpec &spec : formControls())
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name << " twice";
}

TEST_F(AdminTest, PagesShowOnlyAfterTheGateAccepts)
{
    ui.gateAccepts = false;
    open();
    EXPECT_FALSE(form().gateAccepted());
    // With the gate refused, the pages and the wait label stay hidden, and the fake receives
    // exactly one close request.
    EXPECT_FALSE(at(kTopPageControl).visible);
    EXPECT_FALSE(at("Label_czekaj").visible);
    EXPECT_EQ(ui.closeRequests, 1);

    ui.gateAccepts = true;
    open();
    EXPECT_TRUE(at(kTopPageControl).visible);
    // A second activation (after a dialog) neither reloads nor asks again.
    const size_t asked = ui.gateCalls.size();
    form().formActivate();
    EXPECT_EQ(ui.gateCalls.size(), asked);
}

TEST_F(AdminTest, TheLoadLogsItsProgressAndAFailureEndsIt)
{
    open();
    const std::string lines = log();
    EXPECT_NE(lines.find("Start Admin"), std::string::npos);
    EXPECT_NE(lines.find("FormActivate"), std::string::npos);
    // The log names individual load steps and records opcje01 as read back, in clear, with its
    // default.
    EXPECT_NE(lines.find("Linia 25"), std::string::npos);
    EXPECT_NE(lines.find("opcje01: \"max0print\""), std::string::npos);
    EXPECT_EQ(lines.find("7259"), std::string::npos) << "the access code must never reach the log";

    // A throwing translation ends the load before the gate is asked. Nothing counts as loaded, the
    // pages stay hidden, and the exception text is logged under Active.
    ui.failTranslation = true;
    // Clearing the record means only calls made by this second opening count.
    ui.gateCalls.clear();
    open();
    EXPECT_FALSE(form().loaded());
    EXPECT_TRUE(ui.gateCalls.empty());
    EXPECT_FALSE(at(kTopPageControl).visible);
    EXPECT_NE(log().find("Active: translation broke"), std::string::npos);
}

} // namespace
} // namespace velano::admin
