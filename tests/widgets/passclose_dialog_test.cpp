// The operator's keypad as the admin program shows it: its idle time-out, the right
// and wrong codes through the keypad, the damaged stored code.
#include "passclose_dialog.h"

#include "settings.h"
#include "support/temp_home.h"
#include "widgets/modal_answers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velano {
namespace {

class PassCloseAdminCopyTest : public ::testing::Test {
protected:
    // Shows the admin copy and waits until it closes; the result, or -1 on no close.
    int showAndWait(const std::function<void(widgets::PassCloseDialog &)> &act = {}, int ms = 8000)
    {
        widgets::PassCloseDialog gate({PasswordGate::Copy::Admin, "Velano", "lang_pol_admin", false}, nullptr);
        int result = -1;
        QObject::connect(&gate, &QDialog::finished, [&](int r) { result = r; });
        gate.start();
        hint = gate.findChild<QLabel *>("Label1")->text();
        if (act)
            act(gate);
        QElapsedTimer t;
        t.start();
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
    setfieldbyini("passd", "4321", true, kOptions, true, "Velano", true);
    EXPECT_EQ(showAndWait([](widgets::PassCloseDialog &gate) { testing::typeCode(&gate, "7259"); }), 0);
    EXPECT_TRUE(hint.isEmpty());
}

TEST_F(PassCloseAdminCopyTest, ClosesUnacceptedAfterTimeOutPassIdleSeconds)
{
    home.write("config.ini", "[options]\r\nTimeOutPass=1\r\n");
    EXPECT_EQ(showAndWait(), 0);
    // Two ticks of a second: the count must exceed the setting.
    EXPECT_GE(elapsedMs, 1500);
    EXPECT_LT(elapsedMs, 4000);
}

TEST_F(PassCloseAdminCopyTest, DamagedStoredCodeIsReportedAndReset)
{
    setfieldbyini("passd", "0", true, kOptions, true, "Velano", true);
    testing::ModalAnswers answers;
    EXPECT_EQ(showAndWait([](widgets::PassCloseDialog &gate) { testing::typeCode(&gate, "7259"); }), 0);
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].text, "Uszkodzony rejestr wprowadź hasło defaultowe");
    EXPECT_EQ(getfieldbyini("passd", "", true, kOptions, true, "Velano", true), "7259");
}

} // namespace
} // namespace velano
