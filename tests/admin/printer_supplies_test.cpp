// The booth printer's supplies as the admin reads them: a queue that reports nothing
// hands over to the IPP printer behind it.
#include "printer_supplies.h"

#include "fakes/fake_printers.h"

#include <gtest/gtest.h>

namespace velano::admin {
namespace {

class OneQueue final : public PrintQueues {
public:
    explicit OneQueue(std::string deviceUri) : m_deviceUri(std::move(deviceUri)) {}
    std::optional<QueueState> queue(const std::string &name) override
    {
        if (name != "dnp")
            return std::nullopt;
        QueueState state;
        state.deviceUri = m_deviceUri;
        return state;
    }
    bool resume(const std::string &, std::string &) override { return true; }

private:
    std::string m_deviceUri;
};

TEST(PrinterSupplies, AQueueThatKnowsNothingIsAnsweredByTheIppPrinterBehindIt)
{
    testing::FakePrinters printers;
    printers.add("dnp");
    PrinterState device;
    device.reachable = true;
    device.supplies = {{"Ribbon", "ink-ribbon", 8}};
    device.mediaLeft = 412;
    printers.printers["ipp://127.0.0.1:8631/ipp/print"].state = device;

    OneQueue ipp("ipp://127.0.0.1:8631/ipp/print");
    const PrinterSupplies read = readPrinterSupplies(printers, &ipp);
    EXPECT_EQ(read.printer, "dnp");
    EXPECT_EQ(read.lines, std::vector<std::string>{"Ribbon 8%"});
    EXPECT_EQ(read.printsLeft, 412);

    // A queue on USB has nothing behind it to ask.
    OneQueue usb("usb://DNP/DS-RX1?serial=123");
    const PrinterSupplies onUsb = readPrinterSupplies(printers, &usb);
    EXPECT_TRUE(onUsb.lines.empty());
    EXPECT_EQ(onUsb.printsLeft, -1);
}

TEST(PrinterSupplies, NoPrinterGivesNoSupplies)
{
    testing::FakePrinters printers;
    const PrinterSupplies read = readPrinterSupplies(printers, nullptr);
    EXPECT_EQ(read.printer, "");
    EXPECT_TRUE(read.lines.empty());
    EXPECT_EQ(read.printsLeft, -1);
}

} // namespace
} // namespace velano::admin
