// The idle watch: faults found while the booth waits for a guest, their end, and the
// paper count and print limit read afresh when a visit starts.
#include "booth_rig.h"
#include "printer_health.h"
#include "status_messages.h"
#include "status_texts.h"

#include "fakes/fake_printers.h"
#include "settings.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velano::booth::testing {
namespace {
namespace ps = printer_status;

// Exact-match search over the output lines.
bool has(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const std::string kOnStartPage = note("StartAnimation", "StartAnimation-Loaded");

// A watch report with 100 sheets left and a printer reading built from the given status bits.
WatchReport printer(std::uint32_t state)
{
    WatchReport report;
    report.paperLeft = 100;
    report.printer = PrinterHealth{state, {}}.reading();
    return report;
}

TEST(IdleWatch, PrinterFaultShowsBeforeAVisitAndGoesWithItsReason)
{
    Rig rig;
    rig.run({kOnStartPage});
    rig.take();
    // On the start page with no fault, the booth asks for the idle watch.
    ASSERT_TRUE(rig.flow().watchWanted());
    // Paper-out together with a paper problem is a printer fault, code 4.
    rig.flow().watchReport(printer(ps::PaperOut | ps::PaperProblem));
    EXPECT_EQ(rig.flow().state().StatusCode, PrinterFault);
    EXPECT_TRUE(has(rig.take(), "status 4"));
    EXPECT_EQ(statusMessage(PrinterFault, " PRINTER_STATUS_PAPER_OUT"),
              "Awaria -  drukarki:   PRINTER_STATUS_PAPER_OUT");

    // The panel's page reports are ignored; the watch goes on and clears the fault.
    ASSERT_TRUE(rig.flow().watchWanted());
    // A reading with no bits set clears the fault and shows the start page again.
    rig.flow().watchReport(printer(0));
    EXPECT_EQ(rig.flow().state().StatusCode, NoFault);
    EXPECT_EQ(rig.lastNavigation(), to("StartAnimation"));
}

TEST(IdleWatch, TonerLowAloneAndAPrintingPrinterDoNotBlock)
{
    Rig rig;
    rig.run({kOnStartPage});
    // Low toner and a printer that is busy printing are not faults.
    rig.flow().watchReport(printer(ps::TonerLow | ps::Printing));
    EXPECT_EQ(rig.flow().state().StatusCode, NoFault);
}

TEST(IdleWatch, ANotAskedPrinterNeverClearsAPrinterFault)
{
    Rig rig;
    rig.run({kOnStartPage});
    rig.flow().watchReport(printer(ps::Offline));
    ASSERT_EQ(rig.flow().state().StatusCode, PrinterFault);
    // A report with only a paper count and no printer reading leaves the printer fault as it was.
    WatchReport countsOnly;
    countsOnly.paperLeft = 100;
    rig.flow().watchReport(countsOnly);
    EXPECT_EQ(rig.flow().state().StatusCode, PrinterFault);
}

TEST(IdleWatch, IsNotWantedDuringAVisitNorOverOtherFaults)
{
    Rig rig;
    rig.run(toPrepareToPhotos());
    EXPECT_FALSE(rig.flow().watchWanted());
    // During a visit the watch is not wanted, and a jam report sent anyway changes nothing.
    rig.flow().watchReport(printer(ps::PaperJam));
    EXPECT_EQ(rig.flow().state().StatusCode, NoFault);

    Rig camera;
    camera.run({kOnStartPage});
    // A camera fault also keeps the watch off.
    camera.flow().setStatusCode(CanonFailure);
    EXPECT_FALSE(camera.flow().watchWanted());
}

TEST(IdleWatch, PaperRefillMidVisitEndsTheFaultOnTheStartPage)
{
    Rig rig;
    rig.run(toPrepareToPhotos());
    // Paper-out set mid-visit still wants the watch, unlike the camera fault.
    rig.flow().setStatusCode(PaperOut); // the last sheet was printed
    ASSERT_TRUE(rig.flow().watchWanted());
    WatchReport empty;
    empty.paperLeft = 0;
    // 0 sheets keep the fault; 700 sheets end it and send the booth to its start page.
    rig.flow().watchReport(empty);
    EXPECT_EQ(rig.flow().state().StatusCode, PaperOut);
    rig.take();
    WatchReport refilled;
    refilled.paperLeft = 700;
    rig.flow().watchReport(refilled);
    EXPECT_EQ(rig.flow().state().StatusCode, NoFault);
    EXPECT_EQ(rig.flow().state().PageIndex, rig.flow().state().StartPage);
    EXPECT_EQ(rig.lastNavigation(), to("StartAnimation"));
}

TEST(IdleWatch, NoUsablePatternClearsOnceOneIsThere)
{
    Rig rig;
    rig.catalog.frames.clear(); // none listed: every pattern switched off or without a slot
    rig.start();
    rig.run({kOnStartPage});
    ASSERT_EQ(rig.flow().state().StatusCode, NoActivePattern);
    ASSERT_TRUE(rig.flow().watchWanted());
    // With the catalog still empty, the fault stays.
    rig.flow().watchReport(WatchReport{100, false, std::nullopt});
    EXPECT_EQ(rig.flow().state().StatusCode, NoActivePattern);
    rig.take();

    // Once a usable frame is listed, the next report rebuilds the pattern list with that one
    // pattern and clears the fault.
    rig.catalog.frames.push_back({1, false}); // the operator mends a pattern
    rig.flow().watchReport(WatchReport{100, false, std::nullopt});
    EXPECT_EQ(rig.flow().state().StatusCode, NoFault);
    EXPECT_EQ(rig.flow().state().PatternList.size(), 1u);
    EXPECT_EQ(rig.lastNavigation(), to("StartAnimation"));
}

TEST(VisitStart, ReadsThePaperCountAfresh)
{
    Rig rig;
    rig.run({note("StartAnimation", "StartAnimation-Loaded")});
    // The paper count is set to 0 in the ini while the booth runs; the next visit start reads it
    // and sets PaperOut.
    setfieldbyini("licznik", "0", false); // used up while the booth ran
    rig.run({note("StartAnimation", "StartAnimation-GoToNextPage"), note("SelectPattern", "SelectPattern-Loaded")});
    EXPECT_EQ(rig.flow().state().StatusCode, PaperOut);
}

TEST(VisitStart, ReadsThePrintLimitAfresh)
{
    Rig rig;
    rig.run({kOnStartPage});
    ASSERT_EQ(rig.flow().state().StatusCode, NoFault);
    // Three option fields are written while the booth runs; the next visit start reads them,
    // reaches the print limit and turns limitOn on.
    setfieldbyini("opcje01", "max10print", true, kOptions, true, kBoothProduct, true);
    setfieldbyini("opcje02", "max1on", true, kOptions, true, kBoothProduct, true);
    setfieldbyini("opcje03", "max10print", true, kOptions, true, kBoothProduct, true);
    rig.run({note("StartAnimation", "StartAnimation-GoToNextPage"), note("SelectPattern", "SelectPattern-Loaded")});
    EXPECT_EQ(rig.flow().state().StatusCode, PrintLimitReached);
    EXPECT_TRUE(rig.flow().settings().limitOn);

    // After the third field is changed, a watch report reads the limit again and clears the fault.
    setfieldbyini("opcje03", "max0print", true, kOptions, true, kBoothProduct, true);
    WatchReport reset;
    reset.paperLeft = 100;
    rig.flow().watchReport(reset);
    EXPECT_EQ(rig.flow().state().StatusCode, NoFault);
}

// checkPrinterHealth over fake layers: a CUPS queue in front of an IPP printer.
class FakeQueues final : public PrintQueues {
public:
    // Queue states by name; queue returns a copy, or nothing for an unknown name.
    std::map<std::string, QueueState> queues;
    bool refuse = false;
    int resumes = 0;
    std::optional<QueueState> queue(const std::string &name) override
    {
        auto it = queues.find(name);
        return it == queues.end() ? std::nullopt : std::optional<QueueState>(it->second);
    }
    // Counts each resume. When refuse is set it fails with "Forbidden"; otherwise it marks the
    // queue running and drops its reasons, creating the entry if the name was unknown.
    bool resume(const std::string &name, std::string &error) override
    {
        ++resumes;
        if (refuse) {
            error = "Forbidden";
            return false;
        }
        queues[name].stopped = false;
        queues[name].reasons.clear();
        return true;
    }
};

// One case: the queue's stopped flag and its own reasons, the device's status bits, whether a
// resume is allowed and whether it is refused, the resumes expected, and whether printing is then
// possible.
struct HealthCase {
    const char *name;
    bool stopped;
    std::vector<std::string> queueReasons;
    std::uint32_t device;
    bool resume;
    bool refuse;
    int resumes;
    bool canPrint;
};

class PrinterHealthCases : public ::testing::TestWithParam<HealthCase> {};

TEST_P(PrinterHealthCases, QueueAndDeviceTogether)
{
    const HealthCase &c = GetParam();
    velano::testing::FakePrinters printers;
    const std::string device = "ipp://127.0.0.1:631/ipp/print";
    // A stopped queue shows its fake printer as paused and offline; the device behind it is a
    // separate printer entry with the case's bits.
    printers.add("photo").state = {true, c.stopped ? ps::Paused | ps::Offline : 0, 0, ""};
    printers.add(device).state = {true, c.device, 0, ""};
    FakeQueues queues;
    queues.refuse = c.refuse;
    // The queue points at the device URI, which ties the two layers together.
    queues.queues["photo"] = QueueState{c.stopped, true, c.queueReasons, "", device};
    if (c.stopped)
        queues.queues["photo"].reasons.push_back("paused");
    // The fake printer layer follows the queue once it is resumed.
    const PrinterHealth health = checkPrinterHealth(printers, &queues, "photo", c.resume);
    EXPECT_EQ(queues.resumes, c.resumes);
    // After a successful resume the fake queue printer's status is cleared, and the health text
    // names the resumed queue.
    if (c.resumes && !c.refuse) {
        printers.printers["photo"].state.status = 0;
        EXPECT_NE(health.resumed.find("resumed: photo"), std::string::npos);
    }
    // A second check without resume decides canPrint; on failure, the first check's state is shown
    // in hex.
    EXPECT_EQ(checkPrinterHealth(printers, &queues, "photo", false).canPrint(), c.canPrint) << std::hex << health.state;
}

// A resume is tried only when it is allowed and the queue is stopped, its device is ready and it
// has no reason of its own. So stoppedAndDeviceReady resumes once and can print, a refused resume
// is counted once yet cannot print, and a jam, a queue reason or resume off give no attempt.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterHealthCases,
    ::testing::Values(HealthCase{"ready", false, {}, 0, true, false, 0, true},
                      HealthCase{"deviceOutOfPaper", false, {}, ps::PaperOut | ps::PaperProblem, true, false, 0, false},
                      HealthCase{"deviceTonerLow", false, {}, ps::TonerLow, true, false, 0, true},
                      HealthCase{"stoppedAndDeviceReady", true, {}, 0, true, false, 1, true},
                      HealthCase{"stoppedWhileDeviceJammed", true, {}, ps::PaperJam, true, false, 0, false},
                      HealthCase{"stoppedWithOwnFault", true, {"media-jam-error"}, 0, true, false, 0, false},
                      HealthCase{"stoppedResumeOff", true, {}, 0, false, false, 0, false},
                      HealthCase{"resumeRefused", true, {}, 0, true, true, 1, false}),
    [](const ::testing::TestParamInfo<HealthCase> &info) { return std::string(info.param.name); });

TEST(PrinterHealth, UnreachablePrinterIsOffline)
{
    velano::testing::FakePrinters printers;
    // A printer name that no layer knows, with no queue layer, reads as offline and nothing else.
    const PrinterHealth health = checkPrinterHealth(printers, nullptr, "gone", true);
    EXPECT_EQ(health.state, ps::Offline);
    EXPECT_FALSE(health.canPrint());
}

} // namespace
} // namespace velano::booth::testing
