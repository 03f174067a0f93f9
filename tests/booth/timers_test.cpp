// Status, time-out, switch-off and start-button logic on the virtual clock.
#include "booth_rig.h"
#include "status_messages.h"
#include "status_texts.h"

#include "clock.h"
#include "camera_holder.h"
#include "inifile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace velano::booth::testing {
namespace {

// Exact-match search over the output lines, so a check passes whatever other lines surround the
// one it looks for.
bool has(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Notification that the SelectPattern page has loaded, sent by the time-out tests once they reach
// that page.
const std::string kOnSelectPattern = note("SelectPattern", "SelectPattern-Loaded");

TEST(InactivityTimeOut, ShowsTimeOutPageAfter181IdleSeconds)
{
    Rig rig;
    rig.run(toSelectPattern() + std::vector<std::string>{kOnSelectPattern});
    // take empties what has been collected so far, so the checks below see only what the waits
    // produce.
    rig.take();
    // 180 idle seconds are not enough, and one more second brings the time-out page, so it needs
    // more than 180 seconds.
    rig.run({"wait 180"});
    EXPECT_FALSE(has(rig.take(), to("TimeOut")));
    rig.run({"wait 1"});
    EXPECT_EQ(rig.lastNavigation(), to("TimeOut"));
    // The interrupted page's script is written and PageIndex kept: back to SelectPattern.
    rig.run({note("TimeOut", "TimeOut-GoToPreviousPage")});
    EXPECT_EQ(rig.lastNavigation(), to("SelectPattern"));
}

TEST(InactivityTimeOut, ActivityStartsTheCountAgain)
{
    Rig rig;
    // The click at 100 s restarts the count: 280 s after the page loaded there is still no
    // time-out, and it comes 181 s after the click.
    rig.run(toSelectPattern() + std::vector<std::string>{kOnSelectPattern, "wait 100", "click 500 400", "wait 180"});
    EXPECT_FALSE(has(rig.take(), to("TimeOut")));
    rig.run({"wait 1"});
    EXPECT_EQ(rig.lastNavigation(), to("TimeOut"));
}

TEST(InactivityTimeOut, BelowThreeSecondsIsOff)
{
    Rig rig;
    // A time-out of 2 s counts as off, so even 1000 idle seconds bring no time-out page.
    rig.settings.timeOut = 2;
    rig.run(toSelectPattern() + std::vector<std::string>{kOnSelectPattern});
    rig.take();
    rig.run({"wait 1000"});
    EXPECT_FALSE(has(rig.take(), to("TimeOut")));
}

TEST(InactivityTimeOut, DuringEditingReturnsToTheSamePhoto)
{
    Rig rig;
    rig.settings.editPhoto = true;
    // Three slots mean three shots; each shot but the last goes through TakePhoto's next page and
    // CountDown again, and editing starts with photo 1 after the third shot.
    rig.catalog.frames[0].slots = 3;
    const std::string shot = note("TakePhoto", "TakePhoto-TakePhoto");
    const std::string next = note("TakePhoto", "TakePhoto-GoToNextPage");
    const std::string count = note("CountDown", "CountDown-GoToNextPage");
    rig.run(toTakePhoto() + std::vector<std::string>{shot, next, count, shot, next, count, shot, next});
    EXPECT_EQ(rig.flow().state().PhotoOnEdit, 1);
    rig.run({note("EditFinishPhoto", "EditFinishPhoto-GoToNextPage")});
    EXPECT_EQ(rig.flow().state().PhotoOnEdit, 2);
    rig.take();
    // Ready on the editing page, then 181 idle seconds, interrupts the editing of photo 2.
    rig.run({note("EditFinishPhoto", "EditFinishPhoto-Ready"), "wait 181"});
    EXPECT_EQ(rig.lastNavigation(), to("TimeOut"));
    rig.run({note("TimeOut", "TimeOut-GoToPreviousPage")});
    EXPECT_EQ(rig.lastNavigation(), to("EditFinishPhoto"));
    // The time-out neither moved nor reset the photo being edited.
    EXPECT_EQ(rig.flow().state().PhotoOnEdit, 2);
    // Editing goes on with photo 3, then the finishing page.
    rig.run({note("EditFinishPhoto", "EditFinishPhoto-GoToNextPage")});
    EXPECT_EQ(rig.flow().state().PhotoOnEdit, 3);
    rig.run({note("EditFinishPhoto", "EditFinishPhoto-GoToNextPage")});
    EXPECT_EQ(rig.lastNavigation(), to("MakeFinishPhoto"));
}

TEST(StatusCodes, MessagesWithLanguageKeysAndDefaults)
{
    // statusMessage reads its texts under this temporary home and writes the defaults there, as
    // the last check shows.
    velano::testing::TempHome home;
    // Code 0 means no fault, so there is no text.
    EXPECT_EQ(statusMessage(0), "");
    EXPECT_EQ(statusMessage(24), "Błąd wysyłania - facebook");
    EXPECT_EQ(statusMessage(7), "Zła konfiguracja - brak szblonów");
    // The detail is appended to the printer-fault text as given.
    EXPECT_EQ(statusMessage(4, "PRINTER_STATUS_OFFLINE"), "Awaria -  drukarki:  PRINTER_STATUS_OFFLINE");
    // Code 3 has no text of its own, so the fallback is "Error :" followed by the number.
    EXPECT_EQ(statusMessage(3), "Error :3");
    // The second line: what the guest should do, by whether the fault clears itself.
    EXPECT_EQ(statusHint(0), "");
    EXPECT_EQ(statusHint(2), "Prosimy o kontakt z obsługą");
    EXPECT_EQ(statusHint(22), "Za chwilę wrócisz do wyboru - spróbuj ponownie");
    // Codes 20 and 25 share one hint.
    EXPECT_EQ(statusHint(20), statusHint(25));
    // The language file now holds the texts, in Windows-1250.
    EXPECT_EQ(IniFile(home.file("lang_pol/defaults.txt")).read("options", "kvmessage012"), "Błąd wysyłania - facebook");
}

// The desktop's camera volume monitor (here a stand-in of that name) holds the camera:
// the Canon's fault panel names it with the command that frees the camera.
TEST(StatusCodes, CanonFaultNamesTheVolumeMonitorThatHoldsTheCamera)
{
    velano::testing::TempHome home;
    const std::string plain = statusHint(8);
    const std::filesystem::path monitor = home.root() / "gvfs-gphoto2-volume-monitor";
    // Copying sleep under the monitor's name gives a harmless process that runs with that name for
    // 30 seconds.
    std::filesystem::copy_file("/bin/sleep", monitor);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(monitor.c_str(), monitor.c_str(), "30", static_cast<char *>(nullptr));
        // Reached only if execl fails; _exit leaves the child without running the parent's test
        // cleanup.
        _exit(127);
    }
    // Polls up to 100 times at 10 ms, about one second in all, until the holder is seen.
    for (int i = 0; i < 100 && !velano::desktopCameraHolder(); ++i)
        usleep(10000);
    // Both hints are read while the process runs, before it is killed.
    const std::string held = statusHint(8);
    const std::string webCamera = statusHint(2);
    // Killing and reaping the process means it is gone before the last hint is read.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(held, plain + "\ngvfs-gphoto2-volume-monitor: systemctl --user mask --now "
                            "gvfs-gphoto2-volume-monitor.service");
    EXPECT_EQ(webCamera, plain) << "only the Canon's fault names it";
    EXPECT_EQ(statusHint(8), plain) << "once it is gone, the panel says nothing of it";
}

TEST(StatusCodes, StartUpWritesTheShorterDefaultsFirst)
{
    velano::testing::TempHome home;
    readStartupStatusTexts();
    // The start-up defaults are shorter: code 7 has no suffix and the printer text has no colon.
    EXPECT_EQ(statusMessage(7), "Zła konfiguracja");
    // The detail keeps its leading space, so the start-up text's two trailing spaces plus that one
    // give three spaces before the printer state.
    EXPECT_EQ(statusMessage(4, " PRINTER_STATUS_PAPER_OUT"), "Awaria -  drukarki   PRINTER_STATUS_PAPER_OUT");
    // The thank-you page's word about a reprint is there for the operator to change.
    EXPECT_EQ(IniFile(home.file("lang_pol/defaults.txt")).read("options", "kvmessagereprint"),
              "Drukarka potrzebuje chwili - Twoje zdjęcie wydrukuje się za moment");
    // reprintNotice returns the text stored under kvmessagereprint.
    EXPECT_EQ(reprintNotice(), "Drukarka potrzebuje chwili - Twoje zdjęcie wydrukuje się za moment");
}

TEST(StatusCodes, SendingFaultStaysFiveSecondsThenReturnsToSelectAction)
{
    Rig rig;
    rig.run(toSelectPattern());
    rig.take();
    // Setting the code directly emits only its status line, with no navigation.
    rig.flow().setStatusCode(24);
    EXPECT_EQ(rig.take(), std::vector<std::string>{"status 24"});
    // Notifications are only logged while a fault is shown.
    rig.run({note("SelectPattern", "SelectPattern-SelectedPattern-patt0")});
    EXPECT_TRUE(rig.take().empty());
    // The check that shows the fault starts the five-second clear timer; until it fires
    // the fault stays (it used to be cleared on that same check, about a second in).
    rig.run({"wait 4.9"});
    EXPECT_TRUE(rig.take().empty());
    EXPECT_EQ(rig.flow().state().StatusCode, 24);
    // 4.9 + 1.3 = 6.2 seconds in all: by then the five-second timer has fired, the code is back to
    // 0 and the guest is sent to SelectAction.
    rig.run({"wait 1.3"});
    const auto lines = rig.take();
    EXPECT_TRUE(has(lines, "status 0"));
    EXPECT_TRUE(has(lines, to("SelectAction")));
}

TEST(StatusCodes, LostInternetIsToleratedForFiveChecks)
{
    Rig rig;
    rig.run(toSelectPattern());
    rig.flow().setStatusCode(20);
    rig.take();
    // Code 20 survives 5.5 seconds with no output; by 6.6 seconds it is cleared and SelectAction
    // is shown.
    rig.run({"wait 5.5"});
    EXPECT_TRUE(rig.take().empty());
    rig.run({"wait 1.1"});
    const auto lines = rig.take();
    EXPECT_TRUE(has(lines, "status 0"));
    EXPECT_TRUE(has(lines, to("SelectAction")));
}

TEST(StatusCodes, NoActivePatternCoversThePagesButTheCornerStillOpensTheGate)
{
    Rig rig;
    // With no pattern listed, the check at start sets code 7.
    rig.catalog.frames.clear();
    rig.start();
    EXPECT_TRUE(has(rig.take(), "status 7"));
    // A click in the middle of the page, and a second after it, still give nothing while the fault
    // covers the pages.
    rig.run({note("StartAnimation", "StartAnimation-GoToNextPage"), "click 500 500", "wait 1"});
    EXPECT_TRUE(rig.take().empty());
    EXPECT_EQ(rig.trace().find("password gate shown"), std::string::npos);
    // A click at 99,99 opens the password gate through the fault.
    rig.run({"click 99 99", "wait 0.1"});
    EXPECT_NE(rig.trace().find("password gate shown"), std::string::npos);
}

TEST(StatusCodes, PatternWithoutSlotsIsAConfigurationFault)
{
    Rig rig;
    // Frame 1 is listed with no slots, so choosing it is rejected with code 7 and no navigation.
    rig.catalog.frames[1].slots = 0;
    rig.run(toSelectPattern());
    rig.take();
    rig.run({note("SelectPattern", "SelectPattern-SelectedPattern-patt1")});
    EXPECT_EQ(rig.take(), std::vector<std::string>{"status 7"});
}

// One switch-off case: offtime and min are written as text into config.ini, start is the local
// time the virtual clock starts at, waitSeconds is how long it then runs, and expected is the last
// output line.
struct SwitchOffRow {
    const char *name;
    const char *offtime;
    const char *min;
    LocalTime start;
    double waitSeconds;
    bool reboot;
    const char *expected; // last output line, "" for none
};

class SwitchOff : public ::testing::TestWithParam<SwitchOffRow> {};

TEST_P(SwitchOff, EndsTheMachineInsideTheWindowOnly)
{
    const SwitchOffRow &row = GetParam();
    Rig rig;
    rig.home.write("config.ini", std::string("[options]\r\nofftime=") + row.offtime + "\r\nmin=" + row.min + "\r\n");
    rig.settings.reboot = row.reboot;
    rig.options.start = fromLocal(row.start);
    rig.start();
    rig.take();
    rig.run({"wait " + std::to_string(row.waitSeconds)});
    const auto lines = rig.take();
    // Only the last line is compared; no output compares as the empty string.
    EXPECT_EQ(lines.empty() ? std::string() : lines.back(), row.expected);
}

// With min=1, offtime counts minutes after midnight, so 1320 is 22:00. The rows bound the window:
// 21:59 plus 61 s reaches 22:00:01 and switches off, 22:15:50 plus 2 s still does, and 22:16 plus
// 120 s does not. With min=0, 22 hours become 1320 first. Both 0 and 1440, a full day, never
// switch off.
const SwitchOffRow kSwitchOffRows[] = {
    {"BeforeTheWindow", "1320", "1", {2024, 1, 1, 21, 58, 0}, 60, false, ""},
    {"AtTheStartOfTheWindow", "1320", "1", {2024, 1, 1, 21, 59, 0}, 61, false, "poweroff"},
    {"RestartsWhenAsked", "1320", "1", {2024, 1, 1, 22, 10, 0}, 2, true, "reboot"},
    {"LastMinuteOfTheWindow", "1320", "1", {2024, 1, 1, 22, 15, 50}, 2, false, "poweroff"},
    {"AfterTheWindow", "1320", "1", {2024, 1, 1, 22, 16, 0}, 120, false, ""},
    {"HoursConvertedFirst", "22", "0", {2024, 1, 1, 22, 5, 0}, 2, false, "poweroff"},
    {"ZeroNever", "0", "1", {2024, 1, 1, 0, 0, 0}, 120, false, ""},
    {"FullDayNever", "1440", "1", {2024, 1, 1, 0, 0, 0}, 120, false, ""},
};
// Each case is named after its row's name field.
INSTANTIATE_TEST_SUITE_P(Offtime, SwitchOff, ::testing::ValuesIn(kSwitchOffRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SwitchOffSettings, HoursAreRewrittenAsMinutesOnce)
{
    Rig rig;
    rig.home.write("config.ini", "[options]\r\nofftime=22\r\nmin=0\r\n");
    // After about a second, offtime 22 with min=0 becomes 1320 (22 × 60) and min is set to 1.
    rig.run({"wait 1.1"});
    IniFile config(rig.home.file("config.ini"));
    EXPECT_EQ(config.read("options", "offtime"), "1320");
    EXPECT_EQ(config.read("options", "min"), "1");
    // A second check leaves 1320 as it is, because min is now 1 and the value is read as minutes.
    rig.run({"wait 1.1"});
    EXPECT_EQ(config.read("options", "offtime"), "1320");
}

TEST(SwitchOffSettings, HoursThatMakeAFullDayBecomeZero)
{
    Rig rig;
    rig.home.write("config.ini", "[options]\r\nofftime=24\r\nmin=0\r\n");
    // 24 hours is 1440 minutes, a full day, which is stored as 0.
    rig.run({"wait 1.1"});
    EXPECT_EQ(IniFile(rig.home.file("config.ini")).read("options", "offtime"), "0");
}

// The operator may set the closing time while the booth runs: each check reads it.
TEST(SwitchOffSettings, ATimeSetWhileTheBoothRunsIsTakenAtTheNextCheck)
{
    Rig rig;
    rig.home.write("config.ini", "[options]\r\nofftime=0\r\nmin=1\r\n");
    rig.options.start = fromLocal({2024, 1, 1, 22, 5, 0});
    rig.start();
    rig.take();
    // Offtime 0 never switches off, so two seconds at 22:05 give no output.
    rig.run({"wait 2"});
    ASSERT_TRUE(rig.take().empty());
    rig.home.write("config.ini", "[options]\r\nofftime=1320\r\nmin=1\r\n");
    // 22:05 lies inside the window that starts at 22:00, so the machine powers off once the new
    // value is read.
    rig.run({"wait 1.2"});
    EXPECT_EQ(rig.take().back(), "poweroff");
}

// A full disk or a "logs" that is no folder must not keep the booth from what the line
// belongs to.
TEST(UnwritableLog, StopsNeitherTheExitGateNorTheSwitchOff)
{
    Rig rig;
    // A file named logs keeps the log folder from being made.
    rig.home.write("logs", "not a folder");
    rig.home.write("config.ini", "[options]\r\nofftime=1320\r\nmin=1\r\n");
    rig.options.start = fromLocal({2024, 1, 1, 21, 59, 30});
    rig.start();
    // The corner click still opens the password gate, and a line with "log: " still reaches the
    // trace.
    rig.run({"click 10 10", "wait 0.2"});
    EXPECT_NE(rig.trace().find("password gate shown"), std::string::npos) << rig.trace();
    EXPECT_NE(rig.trace().find("log: "), std::string::npos);
    // 21:59:30 plus 0.2 and 31 seconds is past 22:00, so the switch-off still happens.
    rig.run({"wait 31"});
    EXPECT_EQ(rig.take().back(), "poweroff");
}

// Start-button fixture: the button, its serial input and port 1 are switched on before each test,
// and a test may change these settings before its first run.
class StartButton : public ::testing::Test {
protected:
    Rig rig;
    void SetUp() override
    {
        rig.settings.butStart = true;
        rig.settings.butComOn = true;
        rig.settings.portComBut = 1;
    }
};

TEST_F(StartButton, MovesOnFromStartPhotos)
{
    rig.run(toPrepareToPhotos() + std::vector<std::string>{note("PrepareToPhotos", "PrepareToPhotos-GoToNextPage"),
                                                           note("StartPhotos", "StartPhotos-Ready")});
    rig.take();
    // ring acts as the button press; on StartPhotos it sends the page its GoToNextPage anchor, and
    // the booth then goes to CountDown.
    rig.run({"ring"});
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"navigate patterns/StartPhotos.html#StartPhotos-GoToNextPage",
                                                    to("CountDown")}));
}

TEST_F(StartButton, ElsewhereOnlyLeavesATraceLine)
{
    rig.run(toPrepareToPhotos());
    rig.take();
    // On SelectPattern the press changes nothing on screen and only writes butt:SelectPattern to
    // the trace.
    rig.run({"ring"});
    EXPECT_TRUE(rig.take().empty());
    EXPECT_NE(rig.trace().find("butt:SelectPattern"), std::string::npos);
}

TEST_F(StartButton, PortClosedWithoutStartPage)
{
    // Without the start page the port is not listened to, so a ring leaves no butt: line at all.
    rig.settings.butStart = false;
    rig.run(toPrepareToPhotos());
    rig.take();
    rig.run({"ring"});
    EXPECT_EQ(rig.trace().find("butt:"), std::string::npos);
}

} // namespace
} // namespace velano::booth::testing
