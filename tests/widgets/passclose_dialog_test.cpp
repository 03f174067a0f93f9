// The operator's keypad as the admin program shows it (its idle time-out, the right and
// wrong codes, the damaged stored code) and as the booth shows it on its touch screen.
#include "passclose_dialog.h"

#include "settings.h"
#include "support/temp_home.h"
#include "widgets/modal_answers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace velano {
namespace {

class PassCloseAdminCopyTest : public ::testing::Test {
protected:
    // Shows the admin copy and waits until it closes; the result, or -1 on no close.
    int showAndWait(const std::function<void(widgets::PassCloseDialog &)> &act = {}, int ms = 8000)
    {
        // A fresh admin copy on each call; result stays -1 unless finished fires.
        widgets::PassCloseDialog gate({PasswordGate::Copy::Admin, "Velano", "lang_pol_admin", false}, nullptr);
        int result = -1;
        QObject::connect(&gate, &QDialog::finished, [&](int r) { result = r; });
        gate.start();
        // The hint is read right after start, before act types anything.
        hint = gate.findChild<QLabel *>("Label1")->text();
        if (act)
            act(gate);
        QElapsedTimer t;
        t.start();
        // Events are pumped in 20 ms slices so the dialog's timers and any ModalAnswers timer run,
        // for at most ms milliseconds.
        while (result < 0 && t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        elapsedMs = t.elapsed();
        return result;
    }

    testing::TempHome home;
    QString hint;
    qint64 elapsedMs = 0;
};

TEST_F(PassCloseAdminCopyTest, DefaultCodeShowsTheHintAndIsAccepted)
{
    EXPECT_EQ(showAndWait([](widgets::PassCloseDialog &gate) {
                  // Pressing 5 and then backspace must leave the field empty before the real code
                  // is typed.
                  gate.findChild<QToolButton *>("SpeedButton5")->click();
                  gate.findChild<QToolButton *>("SpeedButton10")->click(); // BS
                  EXPECT_TRUE(gate.findChild<QLineEdit *>("Edit1")->text().isEmpty());
                  testing::typeCode(&gate, "7259");
              }),
              1);
    EXPECT_TRUE(hint.contains("7259"));
}

TEST_F(PassCloseAdminCopyTest, WrongCodeClosesUnaccepted)
{
    // With 4321 stored, the default 7259 is wrong: the gate closes with 0 and shows no hint.
    setfieldbyini("passd", "4321", true, kOptions, true, "Velano", true);
    EXPECT_EQ(showAndWait([](widgets::PassCloseDialog &gate) { testing::typeCode(&gate, "7259"); }), 0);
    EXPECT_TRUE(hint.isEmpty());
}

TEST_F(PassCloseAdminCopyTest, ClosesUnacceptedAfterTimeOutPassIdleSeconds)
{
    // One second of idle time allowed.
    home.write("config.ini", "[options]\r\nTimeOutPass=1\r\n");
    EXPECT_EQ(showAndWait(), 0);
    // Two ticks of a second: the count must exceed the setting.
    EXPECT_GE(elapsedMs, 1500);
    EXPECT_LT(elapsedMs, 4000);
}

TEST_F(PassCloseAdminCopyTest, DamagedStoredCodeIsReportedAndReset)
{
    // A stored code of "0" is expected to count as damaged.
    setfieldbyini("passd", "0", true, kOptions, true, "Velano", true);
    // Created before the dialog, so its timer answers the message box while showAndWait pumps
    // events.
    testing::ModalAnswers answers;
    EXPECT_EQ(showAndWait([](widgets::PassCloseDialog &gate) { testing::typeCode(&gate, "7259"); }), 0);
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].text, "Uszkodzony rejestr wprowadź hasło defaultowe");
    // After the report, the stored code reads back as the default 7259.
    EXPECT_EQ(getfieldbyini("passd", "", true, kOptions, true, "Velano", true), "7259");
}

class PassCloseBoothCopyTest : public ::testing::Test {
protected:
    // The gate is started in the constructor, so each booth test begins with the keypad shown.
    PassCloseBoothCopyTest() { gate.start(); }

    testing::TempHome home;
    widgets::PassCloseDialog gate{{PasswordGate::Copy::Booth, "Velano", "", true}, nullptr};
};

TEST_F(PassCloseBoothCopyTest, TouchSizedKeysOnTheScreenAndTheHintWithoutTheCode)
{
    const QRect screen = gate.screen()->geometry();
    for (QToolButton *key : gate.findChildren<QToolButton *>()) {
        // Each key is at least 50 pixels wide, and at least a 24th of the screen width, and
        // square.
        EXPECT_GE(key->width(), std::max(50, screen.width() / 24)) << key->text().toStdString();
        EXPECT_EQ(key->height(), key->width());
    }
    EXPECT_TRUE(screen.contains(gate.frameGeometry())) << "the keypad runs off the screen";
    const QString hint = gate.findChild<QLabel *>("Label1")->text();
    EXPECT_FALSE(hint.isEmpty());
    EXPECT_FALSE(hint.contains("7259"));

    // The screenshot goes into the build folder's screenshots directory, which is created if
    // missing.
    const std::filesystem::path shots = std::filesystem::path(VELANO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    gate.grab().save(QString::fromStdString((shots / "booth-keypad.png").string()));
}

TEST_F(PassCloseBoothCopyTest, RefusalIsShownForAMomentThenTheGateCloses)
{
    struct Case {
        std::string typed;
        QString shown;
    };
    // A wrong code and an empty one, each on a fresh booth dialog.
    for (const Case &c : {Case{"1234", "Błędny kod"}, Case{"", "Nie wpisano kodu"}}) {
        widgets::PassCloseDialog booth({PasswordGate::Copy::Booth, "Velano", "", true}, nullptr);
        int result = -1;
        QObject::connect(&booth, &QDialog::finished, [&](int r) { result = r; });
        booth.start();
        testing::typeCode(&booth, c.typed);
        // Still open, saying why, with dead keys: a second OK changes nothing.
        QApplication::processEvents();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(booth.findChild<QLabel *>("Label1")->text(), c.shown);
        EXPECT_FALSE(booth.findChild<QToolButton *>("SpeedButton12")->isEnabled());
        if (!c.typed.empty())
            booth.grab().save(QString::fromStdString(
                (std::filesystem::path(VELANO_BINARY_DIR) / "screenshots" / "booth-keypad-refused.png").string()));
        QElapsedTimer t;
        t.start();
        while (result < 0 && t.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(result, 0) << c.typed;
        // The close comes no sooner than 800 ms, inside the 5000 ms wait.
        EXPECT_GE(t.elapsed(), 800);
    }
}

TEST_F(PassCloseBoothCopyTest, RightCodeClosesAtOnce)
{
    int result = -1;
    QObject::connect(&gate, &QDialog::finished, [&](int r) { result = r; });
    // The right code finishes the dialog with 1 during typeCode itself, with no event pumping.
    testing::typeCode(&gate, "7259");
    EXPECT_EQ(result, 1);
}

} // namespace
} // namespace velano
