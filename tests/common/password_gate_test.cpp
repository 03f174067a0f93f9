/*
 * Tests PasswordGate, the numeric code prompt of the booth and admin copies, with a fake registry
 * and a temporary home set up for each test. The code is kept scrambled under passd in the
 * registry. Showing the gate on a fresh system stores the default, a changed code hides the hint,
 * and a date-based service code also opens the gate. Digits arrive through pressDigit, and ok is
 * called once per showing, after which the gate is closed. The booth and admin copies differ in
 * refusal messages, hint wording, timers and the registry hive they use.
 */
#include "password_gate.h"

#include "clock.h"
#include "fakes/fake_registry.h"
#include "inifile.h"
#include "scrambler.h"
#include "secret_box.h"
#include "settings.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace velano {
namespace {

using Copy = PasswordGate::Copy;

class Gate : public ::testing::Test {
protected:
    Gate()
    {
        auto fake = std::make_unique<testing::FakeRegistry>();
        // The raw pointer is kept after ownership passes to setRegistry, so tests can inspect the
        // fake's values.
        reg = fake.get();
        setRegistry(std::move(fake));
    }
    std::string &userCode(const std::string &product = "Velano")
    {
        // operator[] inserts an empty value when the key is absent, and the reference lets a test
        // read the stored code.
        return reg->values[{RegistryHive::CurrentUser, "\\Software\\Corvel\\" + product, "passd"}];
    }
    PasswordGate::Outcome enter(PasswordGate &gate, const std::string &digits)
    {
        for (char c : digits)
            gate.pressDigit(c);
        // ok takes the time so it can check a service code against that day.
        return gate.ok(now);
    }
    static PasswordGate booth(bool timer = false) { return PasswordGate({Copy::Booth, "Velano", "", timer}); }

    testing::TempHome home;
    testing::FakeRegistry *reg = nullptr;
    std::chrono::system_clock::time_point now = fromLocal({2024, 3, 7, 12, 0, 0});
};

TEST_F(Gate, FreshSystemStoresTheDefaultShowsTheHintAndAcceptsIt)
{
    PasswordGate gate = booth();
    gate.show();
    // Showing the gate on an empty registry has already stored the default, scrambled.
    EXPECT_EQ(unscramble(userCode()), "7259");
    EXPECT_TRUE(enter(gate, "7259").accepted);
    EXPECT_TRUE(gate.closed());
}

TEST_F(Gate, BoothHintSaysTheDefaultIsInUseWithoutItsDigitsAdminHintShowsThem)
{
    // An older language file beside the programs whose hint carries the code.
    home.write("defaults.txt", "[options]\r\nOP_uwaga_pass=Default code \"7259\".\r\n");
    // The booth hint must contain no digits at all, even though the language file's hint spells
    // out the code.
    PasswordGate boothGate = booth();
    boothGate.show();
    EXPECT_NE(boothGate.hint().find("nadal w użyciu"), std::string::npos) << boothGate.hint();
    EXPECT_EQ(boothGate.hint().find_first_of("0123456789"), std::string::npos) << boothGate.hint();

    PasswordGate admin({Copy::Admin, "Velano", "lang_pol_admin", false});
    admin.show();
    // The admin copy's hint does show the code's digits.
    EXPECT_NE(admin.hint().find("Domyślne hasło \"7259\"."), std::string::npos);
}

TEST_F(Gate, BoothRefusalTellsAWrongCodeFromNoneAdminRefusesSilently)
{
    struct Case {
        Copy copy;
        std::string typed;
        std::string refusal;
    };
    // A wrong code and an empty entry get different booth refusals, an accepted code gets none,
    // and the admin copy refuses with an empty message.
    for (const Case &c : {Case{Copy::Booth, "1111", "Błędny kod"}, Case{Copy::Booth, "", "Nie wpisano kodu"},
                          Case{Copy::Booth, "7259", ""}, Case{Copy::Admin, "1111", ""}}) {
        PasswordGate gate({c.copy, "Velano", "lang_pol_admin", false});
        gate.show();
        const auto outcome = enter(gate, c.typed);
        EXPECT_EQ(outcome.refusal, c.refusal) << "typed '" << c.typed << "'";
    }
}

TEST_F(Gate, ChangedCodeHidesTheHintAndRefusesTheDefault)
{
    setfieldbyini("passd", "4321", true, "options", true, "Velano", true);
    PasswordGate gate = booth();
    gate.show();
    EXPECT_EQ(gate.hint(), "");
    EXPECT_FALSE(enter(gate, "7259").accepted);
    EXPECT_TRUE(gate.closed()); // one attempt per showing
    // A second ok on a closed gate is not accepted.
    EXPECT_FALSE(gate.ok(now).accepted);
}

TEST_F(Gate, ServiceCodeOfTodayOpensAndYesterdaysDoesNot)
{
    setfieldbyini("passd", "4321", true, "options", true, "Velano", true);
    const std::string today = PasswordGate::serviceCode(now);
    // The expected service code for 12:00 on 7 March 2024. Its last two digits are the suffix kept
    // in config.ini.
    EXPECT_EQ(today, "030738");
    // The code's suffix is kept encrypted (the text is random hex, so it may hold the
    // digits by chance: compare the whole value).
    const std::string storedSuffix = IniFile(home.file("config.ini")).read("options", "servicecode");
    EXPECT_NE(storedSuffix, "38");
    EXPECT_EQ(openSecret(storedSuffix), "38");
    PasswordGate first = booth();
    first.show();
    EXPECT_TRUE(enter(first, today).accepted);
    PasswordGate second = booth();
    second.show();
    // The code for 24 hours earlier is refused.
    EXPECT_FALSE(enter(second, PasswordGate::serviceCode(now - std::chrono::hours(24))).accepted);
}

TEST_F(Gate, DamagedCodeIsReportedRestoredAndStillComparedThisTime)
{
    // A stored code of "0" is treated as damaged.
    setfieldbyini("passd", "0", true, "options", true, "Velano", true);
    PasswordGate gate = booth();
    gate.show();
    const auto outcome = enter(gate, "0");
    EXPECT_EQ(outcome.damagedMessage, "Uszkodzony rejestr wprowadź hasło defaultowe");
    // The damaged code still decides this attempt, "0" is accepted, and the default is written
    // back for the next showing.
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(unscramble(userCode()), "7259");
    PasswordGate next = booth();
    next.show();
    EXPECT_TRUE(enter(next, "7259").accepted);
}

TEST_F(Gate, AdminReadsTheMachineValueFirstAndClosesAfterItsIdleTicks)
{
    setfieldbyini("TimeOutPass", "3", false);
    PasswordGate gate({Copy::Admin, "Tomsel", "lang_rus_admin", false});
    gate.show();
    // The charset the gate reports for the Russian admin folder.
    EXPECT_EQ(gate.charset(), 204);
    EXPECT_EQ(gate.timerIntervalMs(), 1000);
    EXPECT_FALSE(gate.timerFired());
    EXPECT_FALSE(gate.timerFired());
    gate.pressDigit('1'); // a key press starts the count again
    EXPECT_FALSE(gate.timerFired());
    EXPECT_FALSE(gate.timerFired());
    EXPECT_FALSE(gate.timerFired());
    // With TimeOutPass 3, the gate closes on the fourth tick after the last key press, and the two
    // ticks before the press do not count.
    EXPECT_TRUE(gate.timerFired());
    EXPECT_FALSE(gate.accepted());
    EXPECT_EQ(unscramble(userCode("Velano")), "7259");
    // The admin check has stored the default for both the fixed Velano key and the named product.
    EXPECT_EQ(unscramble(userCode("Tomsel")), "7259");
}

TEST_F(Gate, AdminCheckWritesTheMachineDefaultWhenItCan)
{
    PasswordGate gate({Copy::Admin, "Velano", "lang_pol_admin", false});
    gate.show();
    EXPECT_TRUE(enter(gate, "7259").accepted);
    // The admin copy also writes the default into the LocalMachine hive.
    EXPECT_EQ(unscramble(reg->values[{RegistryHive::LocalMachine, "\\Software\\Corvel\\Velano", "passd"}]), "7259");
}

TEST_F(Gate, BoothTimerOnlyWithTheFlagAndBackspaceOnEmptyIsHarmless)
{
    PasswordGate waiting = booth(false);
    waiting.show();
    // Without the timer flag, the booth has no timer interval and a tick never closes it.
    EXPECT_EQ(waiting.timerIntervalMs(), 0);
    EXPECT_FALSE(waiting.timerFired());
    waiting.backspace();
    EXPECT_EQ(waiting.entered(), "");
    waiting.pressDigit('4');
    waiting.pressDigit('2');
    waiting.backspace();
    // One digit is left after the backspace, shown masked as one star.
    EXPECT_EQ(waiting.masked(), "*");

    PasswordGate timed = booth(true);
    timed.show();
    // With the flag, the booth timer runs at 5000 ms, a key press asks for a restart, and the tick
    // closes the gate unaccepted.
    EXPECT_EQ(timed.timerIntervalMs(), 5000);
    timed.pressDigit('1');
    EXPECT_TRUE(timed.takeTimerRestart());
    EXPECT_TRUE(timed.timerFired());
    EXPECT_FALSE(timed.accepted());
}

} // namespace
} // namespace velano
