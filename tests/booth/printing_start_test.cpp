// The booth's printing checks at start: the default printer and the print limit.
#include "print_handover.h"

#include "fakes/fake_printers.h"
#include "printhelper/helper_installation.h"

#include <gtest/gtest.h>

namespace velano::booth {
namespace {

TEST(PrintingAtStart, NoPrinterIsStatus14AndTheFirstPrinterIsTheDefault)
{
    velano::testing::HelperInstallation install;
    velano::testing::FakePrinters printers;
    PrinterStartCheck check = checkPrintingAtStart(printers);
    EXPECT_TRUE(check.noDefaultPrinter);
    EXPECT_NE(install.log().find("Brak drukarki domyslnej"), std::string::npos);

    printers.add("First");
    printers.add("Second");
    check = checkPrintingAtStart(printers);
    EXPECT_FALSE(check.noDefaultPrinter);
    EXPECT_EQ(check.defaultPrinter, "First");
    EXPECT_FALSE(check.limitReached);
}

} // namespace
} // namespace velano::booth
