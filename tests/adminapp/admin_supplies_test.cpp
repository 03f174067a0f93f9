// The printer's supplies in the printing group of "Szczegółowe", and the paper counter set
// from the prints the printer reports only when the operator says yes.
#include "adminapp/admin_window_rig.h"

#include "fakes/fake_printers.h"
#include "settings.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

class AdminSuppliesTest : public ::testing::Test {
protected:
    testing::AdminWindowRig rig;

    // The window with a booth printer that reports what the test set, the pages shown on
    // "Szczegółowe".
    void open(const PrinterState &reported)
    {
        rig.home.write("config.ini", "[options]\r\nlicznik=700\r\n");
        auto printers = std::make_unique<testing::FakePrinters>();
        printers->add("dnp").state = reported;
        rig.answers.queueCode("7259");
        rig.window =
            std::make_unique<admin::AdminWindow>("VelanoAdmin", std::make_unique<testing::RecordingOpener>(rig.opened));
        rig.window->form().setPrinters(std::move(printers), nullptr);
        rig.window->resize(1280, 800);
        rig.window->show();
        ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
        rig.window->showPage("TabSheet4_");
        // The window asks the printer on a worker once its pages show.
        ASSERT_TRUE(rig.waitUntil([&] { return control<QLabel>("LabelSupplies_")->text().contains(':'); }));
    }
    template <typename T> T *control(const char *name) { return rig.window->findChild<T *>(name); }
    static std::string paperCounter() { return getfieldbyini("licznik", ""); }
};

TEST_F(AdminSuppliesTest, SuppliesAndPrintsLeftAreShownAndSetThePaperCounterOnlyAfterYes)
{
    PrinterState reported;
    reported.reachable = true;
    reported.supplies = {{"Ribbon", "ink-ribbon", 8}, {"Cleaning", "other", -1}};
    reported.mediaLeft = 412;
    open(reported);

    const QString line = control<QLabel>("LabelSupplies_")->text();
    EXPECT_EQ(line, "Materiały drukarki dnp: Ribbon 8%, Cleaning unknown, zostało wydruków: 412");
    QPushButton *fromPrinter = control<QPushButton>("ButtonPaperFromPrinter_");
    ASSERT_TRUE(fromPrinter->isVisible());
    const fs::path folder = fs::path(VELANO_BINARY_DIR) / "screenshots" / "admin";
    fs::create_directories(folder);
    EXPECT_TRUE(rig.window->grab().save(QString::fromStdString((folder / "mirror-printing-supplies.png").string())));

    // "No": the question names the number, nothing changes.
    rig.answers.answerYes(false);
    QTest::mouseClick(fromPrinter, Qt::LeftButton);
    ASSERT_TRUE(rig.answers.sawBox("paper_from_printer"));
    EXPECT_TRUE(rig.answers.boxes().back().text.contains("412"));
    EXPECT_EQ(paperCounter(), "700");
    EXPECT_EQ(rig.window->form().model().at("rsSuperEdit3_").text, "700");

    rig.answers.answerYes(true);
    QTest::mouseClick(fromPrinter, Qt::LeftButton);
    EXPECT_EQ(rig.answers.boxes().size(), 2u);
    EXPECT_EQ(paperCounter(), "412");
    EXPECT_EQ(rig.window->form().model().at("rsSuperEdit3_").text, "412");
    // A later save keeps the count the printer gave.
    ASSERT_TRUE(rig.window->form().saveSettings());
    EXPECT_EQ(paperCounter(), "412");
}

TEST_F(AdminSuppliesTest, APrinterThatReportsNoPrintsLeftOffersNoCounter)
{
    PrinterState reported;
    reported.reachable = true;
    open(reported);
    EXPECT_EQ(control<QLabel>("LabelSupplies_")->text(), "Materiały drukarki dnp: drukarka ich nie podaje");
    EXPECT_FALSE(control<QPushButton>("ButtonPaperFromPrinter_")->isVisible());
    EXPECT_EQ(paperCounter(), "700");
}

} // namespace
} // namespace velano
