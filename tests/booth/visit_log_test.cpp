// The lines an operator reads in the daily log: one when a visit starts, one when it
// ends (and how), sends, the exit gate.
#include "booth_rig.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano::booth::testing {
namespace {
namespace fs = std::filesystem;
using Script = std::vector<std::string>;

// Joins the text of every file in the logs folder, and gives an empty string if there is no
// folder. The files come in directory order, not sorted, so the checks only search for lines.
std::string dayLog(const velano::testing::TempHome &home)
{
    std::string text;
    if (fs::exists(home.file("logs")))
        for (const auto &entry : fs::directory_iterator(home.file("logs")))
            text += home.read("logs/" + entry.path().filename().string());
    return text;
}

// Notification that starts making the finished photo.
const std::string kMake = note("MakeFinishPhoto", "MakeFinishPhoto-MakeFinishPhoto");

// One way a visit ends: the script played on a fresh rig and the end line the log must hold.
struct VisitCase {
    const char *name;
    Script script;
    const char *endLine;
};

class VisitLines : public ::testing::TestWithParam<VisitCase> {};

TEST_P(VisitLines, StartAndEnd)
{
    Rig rig;
    rig.run(GetParam().script);
    const std::string log = dayLog(rig.home);
    // Every script starts its visit with pattern img1.jpg and one photo.
    EXPECT_NE(log.find("Visit start: pattern img1.jpg, 1 photos"), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().endLine), std::string::npos) << log;
}

// The endings differ in how the visit stops: a thank-you after printing, a time-out before any
// shot (shots 0), a return to the start page before printing, a printer fault from a print result
// of 4 (fault 4, printed 0), and a print result of 1 that still ends as finished with one print.
INSTANTIATE_TEST_SUITE_P(
    Endings, VisitLines,
    ::testing::Values(VisitCase{"Finished",
                                afterLastShot() + Script{kMake, "wait 1", note("ThankYou", "ThankYou-GoToNextPage")},
                                "Visit end: finished; pattern img1.jpg, shots 1 of 1, printed 1, shares none"},
                      VisitCase{"TimeOut", toPrepareToPhotos() + Script{note("TimeOut", "TimeOut-GoToStartPage")},
                                "Visit end: time-out; pattern img1.jpg, shots 0 of 1, printed 0, shares none"},
                      VisitCase{"Cancelled",
                                afterLastShot() + Script{note("MakeFinishPhoto", "MakeFinishPhoto-GoToStartPage")},
                                "Visit end: cancelled; pattern img1.jpg, shots 1 of 1, printed 0"},
                      VisitCase{"PrinterFault", afterLastShot() + Script{"print-result 4", kMake, "wait 1"},
                                "Visit end: fault 4; pattern img1.jpg, shots 1 of 1, printed 0"},
                      // The last sheet: the guest's visit ends well; the paper fault comes after.
                      VisitCase{"LastSheet",
                                afterLastShot() + Script{"print-result 1", kMake, "wait 1",
                                                         note("ThankYou", "ThankYou-GoToNextPage")},
                                "Visit end: finished; pattern img1.jpg, shots 1 of 1, printed 1, shares none"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GateLines, OpenedAndClosedWithoutTheCode)
{
    Rig rig;
    // A corner click opens the gate, and leaving it unanswered for a second logs both its opening
    // and its closing without the code.
    rig.run({note("StartAnimation", "StartAnimation-Loaded"), "click 10 10", "wait 1"});
    const std::string log = dayLog(rig.home);
    EXPECT_NE(log.find("Exit gate opened"), std::string::npos) << log;
    EXPECT_NE(log.find("Exit gate closed without the code"), std::string::npos) << log;
    EXPECT_EQ(log.find("7259"), std::string::npos);
}

TEST(GateLines, TheOperatorsExitEndsTheVisitInTheLog)
{
    Rig rig;
    rig.run(afterShot());
    // Closing the gate with true ends the visit in the log as closed by the operator, with the
    // shots taken so far.
    rig.flow().passwordGateClosed(true);
    const std::string log = dayLog(rig.home);
    EXPECT_NE(log.find("Visit end: closed by the operator; pattern img1.jpg, shots 1 of 1"), std::string::npos) << log;
}

} // namespace
} // namespace velano::booth::testing
