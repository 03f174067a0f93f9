// The printing rules the booth and the print helper share: the fault code, the state
// texts and the print limit.
#include "print_limit.h"
#include "printer_state.h"
#include "printers.h"

#include "helper_installation.h"

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace ps = printer_status;

// One row of the table: a printer state bit set and the fault code MapPrinterStatus must give for
// it. The name becomes the test's suffix through the lambda at the end of the instantiation.
struct CodeCase {
    const char *name;
    std::uint32_t state;
    int code;
};
class MapPrinterStatusTest : public ::testing::TestWithParam<CodeCase> {};

// Several cases set more than one bit, so the table also pins the priority between faults. A jam
// with paper out gives 2, not 1. Door open beats error and offline and gives 8. Toner low or
// paused on its own gives 0.
TEST_P(MapPrinterStatusTest, FirstMatchWins)
{
    EXPECT_EQ(MapPrinterStatus(GetParam().state), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Bits, MapPrinterStatusTest,
                         ::testing::Values(CodeCase{"none", 0, 0}, CodeCase{"tonerLowIsNoFault", ps::TonerLow, 0},
                                           CodeCase{"pausedAloneIsNoFault", ps::Paused, 0},
                                           CodeCase{"paperOut", ps::PaperOut, 1}, CodeCase{"jam", ps::PaperJam, 2},
                                           CodeCase{"jamBeforePaperOut", ps::PaperJam | ps::PaperOut, 2},
                                           CodeCase{"noToner", ps::NoToner, 4},
                                           CodeCase{"paperProblem", ps::PaperProblem | ps::PaperOut, 5},
                                           CodeCase{"offline", ps::Offline | ps::PaperProblem, 6},
                                           CodeCase{"error", ps::Error | ps::Offline, 7},
                                           CodeCase{"doorOpenFirst", ps::DoorOpen | ps::Error | ps::Offline, 8}),
                         [](const auto &info) { return std::string(info.param.name); });

// With no texts stored, each set bit gives a blank and its key name, paused before offline. The
// same call writes the default key list into the translation file.
TEST(PrinterStateTextTest, DefaultsAreWrittenAndTranslationsUsedInTheBitOrder)
{
    testing::TempHome home;
    EXPECT_EQ(PrinterStateText(ps::Offline | ps::Paused), " PRINTER_STATUS_PAUSED PRINTER_STATUS_OFFLINE");
    const std::string file = home.read("lang_pol/defaults.txt");
    // The trailing "=" keeps the two searches apart: "kvmprinter001=" does not occur inside
    // "kvmprinter0015=".
    EXPECT_NE(file.find("kvmprinter001="), std::string::npos);
    EXPECT_NE(file.find("kvmprinter0015="), std::string::npos);

    // A stored text loses its leading blank in the file: texts still stand apart.
    home.write("lang_pol/defaults.txt",
               "[options]\r\nkvmprinter0010=Brak papieru\r\nkvmprinter0014=Problem z papierem\r\n");
    EXPECT_EQ(PrinterStateText(ps::PaperOut | ps::PaperProblem), " Brak papieru Problem z papierem");
    // Two bits share a key with another: user intervention reads the paused text.
    home.write("lang_pol/defaults.txt", "[options]\r\nkvmprinter001=Pauza\r\n");
    EXPECT_EQ(PrinterStateText(ps::UserIntervention), " Pauza");
    // No bit set gives an empty string, not a lone blank.
    EXPECT_EQ(PrinterStateText(0), "");
}

// The digits after "max" are read up to the first non-digit or the end. "max101print" gives 101
// and "max12" gives 12. No digits, or an empty string, gives 0.
TEST(PrintLimitTest, NumberInsideMaxValues)
{
    EXPECT_EQ(numberInMaxValue("max0print"), 0);
    EXPECT_EQ(numberInMaxValue("max101print"), 101);
    EXPECT_EQ(numberInMaxValue("max12"), 12);
    EXPECT_EQ(numberInMaxValue("maxabcprint"), 0);
    EXPECT_EQ(numberInMaxValue(""), 0);
}

TEST(PrintLimitTest, StartCheckAndCopiesOffered)
{
    testing::HelperInstallation install;
    EXPECT_FALSE(readPrintLimit().on); // defaults written back: off, 0 of 0
    EXPECT_FALSE(printLimitBlocksAtStart());
    // With the limit off, the copies asked for pass through unchanged: 5 stays 5.
    EXPECT_EQ(copiesAllowedByLimit(5), 5);

    // With 100 and 98, the copies left are 100 - 98 = 2. A request for 5 is cut to 2, and the
    // start is not blocked.
    install.setLimit(100, 98);
    EXPECT_FALSE(printLimitBlocksAtStart());
    EXPECT_EQ(copiesAllowedByLimit(5), 2);

    // The third argument false switches the limit off, so 101 against 100 does not block. Switched
    // on, the same numbers block and write the log line checked below.
    install.setLimit(100, 101, false);
    EXPECT_FALSE(printLimitBlocksAtStart()); // switched off
    install.setLimit(100, 101);
    EXPECT_TRUE(printLimitBlocksAtStart());
    EXPECT_NE(install.log().find("Blokada wydruku - przekroczony linit wydruków"), std::string::npos);
}

} // namespace
} // namespace velano
