// Whole visits: the second visit after each kind of first visit, the signature pad,
// printing once per finished photo.
#include "booth_rig.h"
#include "frames_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

namespace velano::booth::testing {
namespace {

using Script = std::vector<std::string>;

// Exact-match search over the output lines.
bool has(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const std::string kMake = note("MakeFinishPhoto", "MakeFinishPhoto-MakeFinishPhoto");
// Notification that the finishing page's animation has ended.
const std::string kEnd = note("MakeFinishPhoto", "MakeFinishPhoto-EndOfVideo");

// A first visit: acceptFoto turns the acceptance page on or off, and the script is played after
// that visit's last shot.
struct FirstVisit {
    const char *name;
    bool acceptFoto;
    Script script; // after the last shot of the first visit
};

class SecondVisit : public ::testing::TestWithParam<FirstVisit> {};

// The finishing page of a new visit is always loaded afresh and its composition
// started, whatever the previous visit left behind.
TEST_P(SecondVisit, FinishingPageIsLoadedAndComposed)
{
    Rig rig;
    // Both visits run with the same acceptFoto setting.
    rig.settings.acceptFoto = GetParam().acceptFoto;
    rig.run(afterLastShot() + GetParam().script);
    rig.run(afterLastShot());
    rig.take();
    // The second visit's MakeFinishPhoto notification must again navigate to that page.
    rig.run({kMake});
    EXPECT_TRUE(has(rig.take(), to("MakeFinishPhoto")));
    // Five seconds let the composition run, and "compose preview" shows that it started.
    rig.run({"wait 5"});
    EXPECT_TRUE(has(rig.take(), "compose preview"));
    rig.run({kEnd});
    // With acceptance on, the end of the animation leads to AcceptFinishPhoto; otherwise it leads
    // straight to PrintFinishPhoto.
    EXPECT_EQ(rig.lastNavigation(), to(GetParam().acceptFoto ? "AcceptFinishPhoto" : "PrintFinishPhoto"));
}

// The first visits cover printing before and after composition and leaving before the photo is
// ready; with acceptance on, they cover accepting and printing, leaving early, and discarding the
// photo.
const FirstVisit kFirstVisits[] = {
    {"PrintedStraightAway", false, {kMake, "wait 1", note("ThankYou", "ThankYou-GoToNextPage")}},
    {"PrintedAfterComposition", false, {kMake, "wait 5", kEnd, note("ThankYou", "ThankYou-GoToNextPage")}},
    {"AbandonedBeforeThePhotoWasReady", false, {kMake, note("MakeFinishPhoto", "MakeFinishPhoto-GoToStartPage")}},
    {"AcceptedAndPrinted",
     true,
     {kMake, "wait 5", kEnd, note("AcceptFinishPhoto", "AcceptFinishPhoto-AcceptPhoto"),
      note("PrintFinishPhoto", "PrintFinishPhoto-PrintFinishPhoto"), "wait 1",
      note("ThankYou", "ThankYou-GoToNextPage")}},
    {"AcceptAbandonedBeforeThePhotoWasReady", true, {kMake, note("MakeFinishPhoto", "MakeFinishPhoto-GoToStartPage")}},
    {"AcceptDiscarded",
     true,
     {kMake, "wait 5", kEnd, note("AcceptFinishPhoto", "AcceptFinishPhoto-DiscardPhoto"),
      note("PrepareToPhotos", "PrepareToPhotos-GoToStartPage")}},
};
INSTANTIATE_TEST_SUITE_P(AfterEachKindOfVisit, SecondVisit, ::testing::ValuesIn(kFirstVisits),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FinishingPage, ReloadedOnlyOncePerUrl)
{
    Rig rig;
    rig.settings.acceptFoto = true;
    rig.run(afterLastShot());
    rig.take();
    rig.run({kMake});
    EXPECT_EQ(rig.take(), std::vector<std::string>{to("MakeFinishPhoto")});
    rig.run({kEnd}); // the animation ended before the photo was ready
    // An end that comes before the photo is ready gives no output.
    EXPECT_TRUE(rig.take().empty());
    rig.run({"wait 5", kEnd});
    // Once composition has run, the next end brings the acceptance page, and MakeFinishPhoto is
    // not navigated to again.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"compose preview", to("AcceptFinishPhoto")}));
}

TEST(Printing, StartsOncePerFinishedPhotoAndAgainWhenChosen)
{
    Rig rig;
    rig.settings.acceptFoto = true;
    // Email sharing is on, so accepting leads to SelectAction rather than straight to printing.
    rig.settings.isEmail = true;
    rig.run(afterLastShot() + Script{kMake, "wait 5", kEnd});
    rig.take();
    // AcceptPhoto with sharing leads to SelectAction; print is chosen there.
    rig.run({note("AcceptFinishPhoto", "AcceptFinishPhoto-AcceptPhoto")});
    EXPECT_EQ(rig.lastNavigation(), to("SelectAction"));
    // act0 chooses printing; two PrintFinishPhoto notifications after one choice start one print
    // job.
    rig.run({note("SelectAction", "SelectAction-SelectedAction-act0"),
             note("PrintFinishPhoto", "PrintFinishPhoto-PrintFinishPhoto"),
             note("PrintFinishPhoto", "PrintFinishPhoto-PrintFinishPhoto"), "wait 2"});
    auto lines = rig.take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "print"), 1);
    EXPECT_EQ(lines.back(), to("SelectAction")); // the end of the print, with sharing on
    // A third notification without a new choice starts no print.
    rig.run({note("PrintFinishPhoto", "PrintFinishPhoto-PrintFinishPhoto"), "wait 2"});
    EXPECT_FALSE(has(rig.take(), "print"));
    // Choosing print again on SelectAction starts another print.
    rig.run({note("SelectAction", "SelectAction-SelectedAction-act0"),
             note("PrintFinishPhoto", "PrintFinishPhoto-PrintFinishPhoto"), "wait 2"});
    EXPECT_TRUE(has(rig.take(), "print"));
}

TEST(Printing, HelperResultBecomesTheStatusCode)
{
    Rig rig;
    // With print-result 4 the print reports 4, which becomes the status code; the booth then sends
    // the print page its GoToNextPage anchor.
    rig.run(afterLastShot() + Script{"print-result 4", kMake});
    rig.take();
    rig.run({"wait 1"});
    EXPECT_EQ(rig.take(),
              (std::vector<std::string>{"print", "status 4",
                                        "navigate patterns/PrintFinishPhoto.html#PrintFinishPhoto-GoToNextPage"}));
}

TEST(Printing, ChosenCopiesReachThePrintJob)
{
    Rig rig;
    rig.settings.copiesShow = true;
    // The 3 at the end of SetCopies-GoToNextPage-3 becomes Copies, and the booth goes on to
    // PrintFinishPhoto.
    rig.run(afterLastShot() + Script{note("MakeFinishPhoto", "MakeFinishPhoto-GoToNextPage"),
                                     note("SetCopies", "SetCopies-GoToNextPage-3")});
    EXPECT_EQ(rig.flow().state().Copies, 3);
    EXPECT_EQ(rig.lastNavigation(), to("PrintFinishPhoto"));
}

TEST(SignaturePad, StartedOnceAndClosedWhenTheGuestMovesOn)
{
    Rig rig;
    rig.catalog.frames[0].signature = true;
    rig.run(afterLastShot());
    rig.take();
    // Two Start notifications start the signature pad only once.
    rig.run({note("SignFinishPhoto", "SignFinishPhoto-Start"), "wait 0.1",
             note("SignFinishPhoto", "SignFinishPhoto-Start"), "wait 0.1"});
    EXPECT_EQ(rig.take(), std::vector<std::string>{"signpad start img1.jpg"});
    rig.run({note("SignFinishPhoto", "SignFinishPhoto-GoToNextPage")});
    // Moving on closes the pad before MakeFinishPhoto is shown.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"signpad close", to("MakeFinishPhoto")}));
}

TEST(SignaturePad, VisitTimedOutOnTheSignatureKeepsItsShotAndSaysWhyItEnded)
{
    Rig rig;
    rig.catalog.frames[0].signature = true;
    // With a 5-second time-out, 6.5 idle seconds on the signature page bring the time-out page.
    rig.settings.timeOut = 5;
    rig.run(afterLastShot() + Script{note("SignFinishPhoto", "SignFinishPhoto-Start"), "wait 0.1"});
    // Path of the first shot, which must exist before the time-out.
    const std::string shot = rig.flow().state().photo(1);
    ASSERT_TRUE(std::filesystem::exists(shot));
    rig.run({"wait 6.5"});
    EXPECT_EQ(rig.lastNavigation(), to("TimeOut"));
    rig.run({note("TimeOut", "TimeOut-GoToStartPage"), "wait 0.1"});

    // Leaving from the time-out page moves the unfinished shot into arc under its own file name,
    // and the log says why the visit ended.
    EXPECT_TRUE(std::filesystem::exists(rig.home.file("arc/" + std::filesystem::path(shot).filename().string())));
    std::string log;
    for (const auto &entry : std::filesystem::directory_iterator(rig.home.file("logs")))
        log += rig.home.read("logs/" + entry.path().filename().string());
    EXPECT_NE(log.find("Visit ended: nobody answered the time-out on SignFinishPhoto; 1 unfinished shot(s) archived"),
              std::string::npos)
        << log;
}

TEST(SignaturePad, EndedWhenTheGuestGoesBack)
{
    Rig rig;
    rig.catalog.frames[0].signature = true;
    rig.run(afterLastShot() + Script{note("SignFinishPhoto", "SignFinishPhoto-Start"), "wait 0.1"});
    rig.take();
    rig.run({note("SignFinishPhoto", "SignFinishPhoto-GoToPreviousPage")});
    // Going back ends the pad with signpad end, not signpad close, before PrepareToPhotos.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"signpad end", to("PrepareToPhotos")}));
}

TEST(Sharing, FacebookCredentialsMayHoldDashes)
{
    Rig rig;
    rig.settings.isFace = true;
    // act2 is Facebook; the notification carries the address and password percent-encoded, %40 for
    // @ and %7C for the | that separates them, so the dashes in both survive the split.
    rig.run(toSelectPattern() +
            std::vector<std::string>{
                note("SelectAction", "SelectAction-SelectedAction-act2"),
                note("PrepareFacebook", "PrepareFacebook-GoToNextPage-jan-nowak%40example.pl%7Cab-cd")});
    EXPECT_EQ(rig.flow().state().ShareAddress, "jan-nowak@example.pl");
    EXPECT_EQ(rig.flow().state().SharePassword, "ab-cd");
    // The password must not appear in the trace.
    EXPECT_EQ(rig.trace().find("ab-cd"), std::string::npos);
}

TEST(Camera, FailedCanonShotShowsTheCameraFault)
{
    Rig rig;
    rig.run(toTakePhoto() + Script{"camera fail"});
    rig.take();
    // With the camera set to fail, the shot is tried, code 8 is set and the start page is shown
    // behind the fault.
    rig.run({note("TakePhoto", "TakePhoto-TakePhoto")});
    // The visit cannot go on: the start page waits behind the fault panel.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"shot 1", "status 8", to("StartAnimation")}));
    std::string log;
    for (const auto &entry : std::filesystem::directory_iterator(rig.home.file("logs")))
        log += rig.home.read("logs/" + entry.path().filename().string());
    EXPECT_NE(log.find("Visit ended: the camera failed on shot 1"), std::string::npos) << log;
}

TEST(Sharing, TheActionsPageShowsTheFinishedPhoto)
{
    Rig rig;
    rig.settings.isEmail = true;
    rig.run(afterLastShot() + Script{kMake, "wait 5", kEnd});
    EXPECT_EQ(rig.lastNavigation(), to("SelectAction"));
    // The finished photo lands in patterns/tmp/finishphoto.jpg with the same bytes as sampleJpeg.
    EXPECT_EQ(rig.home.read("patterns/tmp/finishphoto.jpg"), sampleJpeg());
}

TEST(Camera, LivePreviewOnTheCountDownOnly)
{
    Rig rig;
    // showPodg turns the live preview on: CountDown-Start starts it, and it is stopped before the
    // shot is taken.
    rig.settings.showPodg = true;
    rig.run(toCountDown());
    rig.take();
    rig.run({note("CountDown", "CountDown-Start"), note("CountDown", "CountDown-GoToNextPage"),
             note("TakePhoto", "TakePhoto-TakePhoto")});
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"preview on", to("TakePhoto"), "preview off", "shot 1"}));
}

TEST(Sharing, EachChannelSendsFromItsTimer)
{
    Rig rig;
    // All four channels are on; each Send page's notification is followed by three seconds in
    // which that channel's timer composes and sends.
    rig.settings.isEmail = rig.settings.isSms = rig.settings.isFace = rig.settings.isWww = true;
    rig.run(toSelectPattern());
    rig.take();
    rig.run({note("PrepareEmail", "PrepareEmail-GoToNextPage-jan-nowak@example.pl"), note("SendEmail", "SendEmail-"),
             "wait 3"});
    EXPECT_EQ(rig.take(),
              (std::vector<std::string>{to("SendEmail"), "compose share", "send email jan-nowak@example.pl"}));
    // act2 is Facebook: "jan|tajne" splits into user jan and password tajne, only jan goes into
    // the send line, and the trace shows the password as ***.
    rig.run({note("SelectAction", "SelectAction-SelectedAction-act2"),
             note("PrepareFacebook", "PrepareFacebook-GoToNextPage-jan|tajne"), note("SendFacebook", "SendFacebook-"),
             "wait 3"});
    EXPECT_EQ(rig.take(),
              (std::vector<std::string>{to("PrepareFacebook"), to("SendFacebook"), "compose share", "send face jan"}));
    EXPECT_EQ(rig.flow().state().SharePassword, "tajne");
    EXPECT_EQ(rig.trace().find("tajne"), std::string::npos); // never traced in the clear
    EXPECT_NE(rig.trace().find("jan|***"), std::string::npos);
    // act3 is SMS with a phone number; act4 is the web channel, with no recipient.
    rig.run({note("SelectAction", "SelectAction-SelectedAction-act3"),
             note("PrepareSms", "PrepareSms-GoToNextPage-600100200"), note("SendSms", "SendSms-"), "wait 3"});
    EXPECT_EQ(rig.take(),
              (std::vector<std::string>{to("PrepareSms"), to("SendSms"), "compose share", "send sms 600100200"}));
    rig.run({note("SelectAction", "SelectAction-SelectedAction-act4"), note("SendWww", "SendWww-"), "wait 3"});
    EXPECT_EQ(rig.take(), (std::vector<std::string>{to("SendWww"), "compose share", "send www"}));
}

} // namespace
} // namespace velano::booth::testing
