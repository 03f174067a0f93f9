// Jobs that outlive the notification that started them: the flow records what arrives
// meanwhile and carries it out on completion, without waiting inside a handler.
#include "booth_flow.h"
#include "booth_rig.h"
#include "page_table.h"
#include "virtual_timers.h"
#include "visit_files.h"

#include "paths.h"

#include <gtest/gtest.h>

#include <deque>

namespace velano::booth::testing {
namespace {

// Effects whose jobs complete only when the test says so; files are the booth's own.
class HeldJobs final : public VisitFileEffects {
public:
    // Timer calls go to the fixture's VirtualTimers, so time moves only when a test calls wait().
    // The reference must outlive this object, which holds in Jobs because timers is declared, and
    // so built, before fx.
    explicit HeldJobs(VirtualTimers &timers) : m_timers(timers) {}
    // Each visible effect as a short text line, in the order the flow asked for it. take() hands
    // the lines over and empties the list, so a test compares only what happened since its last
    // take().
    std::vector<std::string> lines;
    // Navigation targets the flow asked for that the fake browser has not yet reported as loaded.
    // browser() drains them front first.
    std::deque<std::string> reports;

    void navigate(const std::string &target) override
    {
        // The program folder is cut off the front so lines read as paths under it, such as
        // "navigate patterns/SendEmail.html#SendEmail-GoToNextPage". This assumes every target
        // starts with programFolder().
        lines.push_back("navigate " + target.substr(programFolder().size()));
        // The full target is kept because browser() hands exactly this string back to
        // navigateComplete.
        reports.push_back(target);
    }
    // Only the photo number is kept, so the first shot of a visit shows as "shot 1".
    void takePhoto(const ShotRequest &r) override { lines.push_back("shot " + std::to_string(r.photoNumber)); }
    void showLivePreview(bool) override {}
    void compose(const ComposeRequest &) override { lines.push_back("compose"); }
    void applyEdits(const EditRequest &) override {}
    void startPrint(const PrintRequest &r) override
    {
        lines.push_back("print");
        // The request id is kept so a test can answer with printFinished carrying the id this
        // print was started with.
        printIds.push_back(r.id);
    }
    void startSend(const SendRequest &r) override
    {
        lines.push_back(std::string("send ") + channelName(r.channel));
        // Ids are kept in start order, so a test can answer overlapping sends out of order by
        // index.
        sendIds.push_back(r.id);
        // The whole last request is kept so a test can inspect its fields, such as viaGallery.
        lastSend = r;
    }
    std::vector<int> printIds, sendIds;
    SendRequest lastSend;
    // Always false, so the flow never finds a signature pad already running.
    bool isSignaturePadRunning() override { return false; }
    void startSignaturePad(const PadRequest &) override {}
    void closeSignaturePadWindow() override {}
    void endSignaturePad() override {}
    // Status codes go into the same list as navigations, so a test can check that a fault comes
    // before the page that follows it, e.g. "status 22" then SelectAction.
    void statusCodeChanged(int code) override { lines.push_back("status " + std::to_string(code)); }
    void showStatusPanel(int, const std::string &) override {}
    // Fired ids come back out of VirtualTimers inside wait(), which passes them to timerFired.
    void startTimer(TimerId id, std::chrono::milliseconds interval) override { m_timers.start(id, interval); }
    void stopTimer(TimerId id) override { m_timers.stop(id); }
    void keepKiosk(bool) override {}
    void showTimeOutCount(int) override {}
    void showPasswordGate() override {}
    void closeBooth() override {}
    void switchOff(bool) override {}
    void trace(const std::string &) override {}

private:
    VirtualTimers &m_timers;
};

// Builds one flow per test on a manual clock and a fake browser. A test sets settings and catalog,
// calls start(), drives the flow by notifications (send), elapsed time (wait) and job completions,
// and reads the effects with take().
class Jobs : public ::testing::Test {
protected:
    velano::testing::TempHome home;
    // A manual clock with a fixed starting instant, shared with the timers and installed with
    // setClock in SetUp.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(fromLocal({2024, 1, 1, 12, 0, 0}));
    // Built from the clock, so it must be declared after it. Its timers fire only inside
    // advance().
    VirtualTimers timers{*clock};
    HeldJobs fx{timers};
    FakeCatalog catalog;
    FlowSettings settings;
    // The callback given here ignores the string it receives.
    VisitFiles files{settings, catalog, [](const std::string &) {}};
    // Created only in start(), so a test can change settings and catalog beforehand.
    std::unique_ptr<BoothFlow> flow;

    void SetUp() override
    {
        // Ties the effects' file handling to this fixture's VisitFiles before any flow exists.
        fx.useFiles(files);
        // Written with CRLF line ends, before any test calls start().
        home.write("config.ini", "[options]\r\nTimePrint=20\r\nTimePrintCopy=20\r\nofftime=0\r\nmin=1\r\n");
        setClock(clock);
    }
    void start()
    {
        // Order matters: the flow is built on the effects and catalog, started with the settings,
        // activated, and only then are the navigations it has made so far reported back by
        // browser().
        flow = std::make_unique<BoothFlow>(fx, catalog);
        flow->startUp(settings);
        flow->activate();
        browser();
    }
    // The browser reports the navigations made so far.
    void browser()
    {
        // This is a loop rather than one pass because each navigateComplete can queue further
        // navigations. Those are reported too, in the order they were asked for, until none is
        // left.
        while (!fx.reports.empty()) {
            const std::string url = fx.reports.front();
            fx.reports.pop_front();
            flow->navigateComplete(url);
        }
    }
    void send(const std::string &item)
    {
        // The item is reported as a URL the browser finished loading under the program folder. Any
        // navigations that causes are then handed back by browser().
        flow->navigateComplete(programFolder() + item);
        browser();
    }
    void send(const std::vector<std::string> &items)
    {
        for (const auto &item : items)
            send(item);
    }
    void wait(int ms)
    {
        // Each timer that comes due goes to timerFired, and its navigations are reported before
        // the next timer is handled.
        timers.advance(std::chrono::milliseconds(ms), [&](TimerId id) {
            flow->timerFired(id);
            browser();
        });
    }
    std::vector<std::string> take()
    {
        // Copies the lines, then clears them, so the next take() starts empty.
        auto taken = fx.lines;
        fx.lines.clear();
        return taken;
    }
};

TEST_F(Jobs, GoToNextPageDuringAShotIsCarriedOutWhenItReturns)
{
    start();
    send(toTakePhoto());
    take();
    send(note("TakePhoto", "TakePhoto-TakePhoto"));
    EXPECT_EQ(take(), std::vector<std::string>{"shot 1"});
    EXPECT_TRUE(flow->state().Busy);

    // While the shot runs, both notifications are only recorded: no navigation happens and
    // NextRequested is set. DeferredUrl holds the later one, the Progress URL, so a later
    // notification replaces an earlier one there.
    send(note("TakePhoto", "TakePhoto-GoToNextPage"));
    send(note("TakePhoto", "TakePhoto-Progress"));
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(flow->state().NextRequested);
    EXPECT_EQ(flow->state().DeferredUrl, programFolder() + note("TakePhoto", "TakePhoto-Progress"));

    // Completing the shot carries out the deferred GoToNextPage. With the default frame this leads
    // to MakeFinishPhoto, both flags drop, and the path becomes photo 1.
    flow->shotFinished({"/shots/one.jpg", std::nullopt});
    EXPECT_EQ(take(), std::vector<std::string>{to("MakeFinishPhoto")});
    EXPECT_FALSE(flow->state().Busy);
    EXPECT_FALSE(flow->state().NextRequested);
    EXPECT_EQ(flow->state().photo(1), "/shots/one.jpg");
}

TEST_F(Jobs, DeferredGoToNextPageAfterTheLastShotStartsEditingTheFirstPhoto)
{
    // With two slots and editing on, the first shot is finished. The guest then passes CountDown
    // to the second shot and asks for the next page while that shot still runs.
    settings.editPhoto = true;
    catalog.frames[0].slots = 2;
    start();
    send(afterShot());
    flow->shotFinished({"/shots/one.jpg", std::nullopt});
    send({note("TakePhoto", "TakePhoto-GoToNextPage"), note("CountDown", "CountDown-GoToNextPage"),
          note("TakePhoto", "TakePhoto-TakePhoto"), note("TakePhoto", "TakePhoto-GoToNextPage")});
    take();
    // Ending the last shot replays the deferred request, which now starts editing at photo 1
    // instead of going to MakeFinishPhoto.
    flow->shotFinished({"/shots/two.jpg", std::nullopt});
    EXPECT_EQ(take(), std::vector<std::string>{to("EditFinishPhoto")});
    EXPECT_EQ(flow->state().PhotoOnEdit, 1);
    EXPECT_EQ(flow->state().PageIndex, SendWww); // more photos to edit
}

TEST_F(Jobs, WithoutADeferredRequestTheShotLeavesThePageAlone)
{
    start();
    send(afterShot());
    take();
    // Nothing was deferred, so completing the shot navigates nowhere. Only the GoToNextPage sent
    // afterwards moves the visit on.
    flow->shotFinished({"/shots/one.jpg", std::nullopt});
    EXPECT_TRUE(take().empty());
    send(note("TakePhoto", "TakePhoto-GoToNextPage"));
    EXPECT_EQ(take(), std::vector<std::string>{to("MakeFinishPhoto")});
}

TEST_F(Jobs, PrintHoldsThePagesBackAndEndsWithItsOwnNotification)
{
    start();
    send(afterShot());
    flow->shotFinished({"/shots/one.jpg", std::nullopt});
    send({note("TakePhoto", "TakePhoto-GoToNextPage"), note("MakeFinishPhoto", "MakeFinishPhoto-MakeFinishPhoto")});
    take();
    // The print does not start on the notification itself but once the timers reach it within the
    // next second of virtual time.
    wait(1000);
    EXPECT_EQ(take(), std::vector<std::string>{"print"});
    EXPECT_TRUE(flow->state().Busy);
    EXPECT_TRUE(flow->state().PrintBusy);
    send(note("MakeFinishPhoto", "MakeFinishPhoto-EndOfVideo"));
    EXPECT_TRUE(take().empty()); // recorded, not acted on
    wait(5000);
    EXPECT_EQ(take(), std::vector<std::string>{"compose"}); // composition is not held back by the print

    // The print is answered with the id startPrint received. browser() then reports the flow's
    // navigation to PrintFinishPhoto's own GoToNextPage notification, which in turn leads to
    // ThankYou.
    flow->printFinished({0, {}, fx.printIds.back(), 1});
    browser();
    EXPECT_FALSE(flow->state().Busy);
    EXPECT_FALSE(flow->state().PrintBusy);
    EXPECT_EQ(take(), (std::vector<std::string>{"navigate patterns/PrintFinishPhoto.html#PrintFinishPhoto-GoToNextPage",
                                                to("ThankYou")}));
}

// A sheet the printer aborted that will be printed again: no fault for the guest, whose
// thank-you page says the photo comes out in a moment.
TEST_F(Jobs, AQueuedReprintIsNoFaultAndTheThankYouPageSaysSo)
{
    start();
    send(afterShot());
    flow->shotFinished({"/shots/one.jpg", std::nullopt});
    send({note("TakePhoto", "TakePhoto-GoToNextPage"), note("MakeFinishPhoto", "MakeFinishPhoto-MakeFinishPhoto")});
    wait(1000);
    take();
    // Here the first field is left empty instead of 0 and a notice text is added. The status code
    // stays 0, and the visit moves on as after a finished print while keeping the text as
    // PrintNotice.
    flow->printFinished({std::nullopt, {}, fx.printIds.back(), 0, "Zdjęcie wydrukuje się za moment"});
    browser();
    EXPECT_EQ(flow->state().StatusCode, 0);
    EXPECT_EQ(take(), (std::vector<std::string>{"navigate patterns/PrintFinishPhoto.html#PrintFinishPhoto-GoToNextPage",
                                                to("ThankYou")}));
    EXPECT_EQ(flow->state().PrintNotice, "Zdjęcie wydrukuje się za moment");
}

TEST_F(Jobs, SendEndShowsItsFault)
{
    settings.isEmail = true;
    start();
    // With e-mail on, the guest reaches the sending page with an empty command. After that,
    // elapsed time alone brings the share composition.
    send(toSelectPattern() + std::vector<std::string>{note("SendEmail", "SendEmail-")});
    wait(3000);
    EXPECT_EQ(take().back(), "compose"); // the photo at the sharing resolution first
    flow->compositionFinished(ComposeKind::Share, true);
    EXPECT_EQ(take().back(), "send email");
    // The send counts as running until sendFinished arrives with its id. Code 22 here is a fault,
    // shown as a status line below.
    EXPECT_EQ(flow->state().SendsRunning, 1);
    EXPECT_FALSE(fx.lastSend.viaGallery); // the gallery ("is_www") is off: nothing goes there
    flow->sendFinished({fx.sendIds.back(), SendChannel::Email, 22});
    EXPECT_EQ(flow->state().SendsRunning, 0);
    // The guest was on the sending page: the choice of actions waits behind the fault.
    EXPECT_EQ(take(), (std::vector<std::string>{"status 22", to("SelectAction")}));
}

TEST_F(Jobs, SendEndReplaysANotificationDeferredByABusyJob)
{
    settings.isEmail = true;
    start();
    send(toSelectPattern() + std::vector<std::string>{note("SendEmail", "SendEmail-")});
    wait(3000);
    // The sending page's GoToNextPage is deferred because the shot keeps the booth busy. The
    // send's completion replays it, so the last line is the flow navigating to that notification's
    // URL.
    send(note("TakePhoto", "TakePhoto-TakePhoto")); // a shot makes the booth busy meanwhile
    send(note("SendEmail", "SendEmail-GoToNextPage"));
    take();
    flow->compositionFinished(ComposeKind::Share, true);
    flow->sendFinished({fx.sendIds.back(), SendChannel::Email, 0});
    EXPECT_EQ(take().back(), "navigate patterns/SendEmail.html#SendEmail-GoToNextPage");
}

TEST_F(Jobs, APrintAskedForWhileASendRunsWaitsForIt)
{
    settings.isEmail = true;
    start();
    send(toSelectPattern() + std::vector<std::string>{note("SendEmail", "SendEmail-")});
    wait(3000);
    flow->compositionFinished(ComposeKind::Share, true);
    // The guest picks printing (act0) and confirms it on the print page while the e-mail is still
    // being sent.
    send({note("SelectAction", "SelectAction-SelectedAction-act0"),
          note("PrintFinishPhoto", "PrintFinishPhoto-PrintFinishPhoto")});
    take();
    wait(2000);
    // No print has started, because the send is still running.
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(flow->timerEnabled(TimerId::Druk)); // the page never waits with every timer off

    flow->sendFinished({fx.sendIds.back(), SendChannel::Email, 0});
    // Once the send ends, one more second starts the print, and its completion is counted once in
    // the visit log.
    wait(1000);
    EXPECT_EQ(take(), std::vector<std::string>{"print"});
    flow->printFinished({0, {}, fx.printIds.back(), 1});
    browser();
    EXPECT_EQ(flow->visitLog().printedSinceStart(), 1);
}

TEST_F(Jobs, OverlappingSendsEachGetTheirOwnResult)
{
    settings.isEmail = true;
    settings.isWww = true;
    start();
    send(toSelectPattern() + std::vector<std::string>{note("SendEmail", "SendEmail-")});
    wait(3000);
    // A second share, the gallery upload, is asked for while the first still waits for its
    // composition.
    send(note("SendWww", "SendWww-"));
    wait(3000);
    // One share composition at a time: the second waits for the first.
    EXPECT_EQ(take().back(), "compose");
    flow->compositionFinished(ComposeKind::Share, true);
    EXPECT_EQ(take(), (std::vector<std::string>{"send email", "compose"}));
    flow->compositionFinished(ComposeKind::Share, true);
    EXPECT_EQ(take(), std::vector<std::string>{"send www"});
    ASSERT_EQ(fx.sendIds.size(), 2u);
    EXPECT_NE(fx.sendIds[0], fx.sendIds[1]);
    EXPECT_EQ(flow->state().SendsRunning, 2);

    // The upload ends first and fails; the e-mail still runs and keeps the booth busy.
    flow->sendFinished({fx.sendIds[1], SendChannel::Www, 25});
    EXPECT_EQ(flow->state().SendsRunning, 1);
    EXPECT_EQ(flow->state().StatusCode, 25);
    flow->sendFinished({fx.sendIds[1], SendChannel::Www, 0}); // a second answer is no one's
    EXPECT_EQ(flow->state().SendsRunning, 1);
    // The e-mail's own answer, matched by its id, ends the last running send.
    flow->sendFinished({fx.sendIds[0], SendChannel::Email, 0});
    EXPECT_EQ(flow->state().SendsRunning, 0);
}

TEST_F(Jobs, ASendOnAChannelSwitchedOffSendsNothing)
{
    settings.isEmail = true;
    start();
    send(toSelectPattern() + std::vector<std::string>{note("SendSms", "SendSms-")});
    take();
    wait(3000);
    // Only e-mail is on, so starting SMS sharing produces neither a composition nor a send, even
    // after the time that brings one for an enabled channel.
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(flow->state().SendsRunning, 0);
}

} // namespace
} // namespace velano::booth::testing
