// The page protocol: what one completed navigation does to the visit.
#include "booth_flow.h"

#include "fragment.h"
#include "helpers.h"
#include "page_table.h"
#include "status_messages.h"
#include "text.h"

#include <typeinfo>
#include <utility>

namespace velano::booth {

// One parsed notification as it passes through the handling steps. Earlier steps rewrite page,
// command and first to steer the later ones.
struct BoothFlow::Context {
    std::string url;
    std::string page; // page part, renamed by some steps for the later ones
    std::string command;
    std::string first, second, rest;
    std::string effective; // the page at PageIndex when the notification arrived
};

namespace {

// The finished photo of the visit, relative to the program folder.
constexpr const char *kFinishedPhoto = "tmp/tmp.jpg";

// "patt3" -> 3, "act2" -> 2: the number after a fixed prefix; garbage counts as 0.
int numberAfter(const std::string &argument, size_t prefixLength)
{
    // An argument no longer than the prefix gives 0 without being parsed.
    return argument.size() > prefixLength ? parseInt(argument.substr(prefixLength)) : 0;
}

// "login|password..." -> "login|***"
std::string maskPassword(const std::string &credentials)
{
    const size_t bar = credentials.find('|');
    // Text without "|" comes back unchanged; "anna@x|secret" becomes "anna@x|***".
    return bar == std::string::npos ? credentials : credentials.substr(0, bar + 1) + "***";
}

} // namespace

// The visit log writes through this flow's log and gets its time stamps from the effects.
BoothFlow::BoothFlow(BoothEffects &effects, PatternCatalog &library)
    : m_effects(effects),
      m_library(library),
      m_visitLog([this](const std::string &line) { log(line); }, [this] { return m_effects.localStamp(); })
{
}

// Every entry point runs under this: an error inside a handler becomes a log line and
// never reaches the event loop, as the booth's application-wide handler does.
void BoothFlow::guarded(const std::function<void()> &body)
{
    // Only exceptions derived from std::exception are caught. typeid names the dynamic type of the
    // error.
    try {
        body();
    } catch (const std::exception &e) {
        log(std::string("exprocedure:") + e.what() + ", " + typeid(e).name());
    }
}

std::string BoothFlow::pageUrl(int index) const
{
    return m_folders.pages + "/" + pageName(index) + ".html";
}

// Resets the visit state, the timers and all queued share and print work, then sets up the working
// folders.
void BoothFlow::startUp(const FlowSettings &settings, bool countersReset)
{
    guarded([&] {
        m_settings = settings;
        m_folders = m_effects.folders();
        m_state = VisitState{};
        m_timerOn.fill(false);
        // When the counters were not reset, the booth starts behind PaperOut. The limit check
        // below can then replace it, because setStatusCode keeps only the latest code.
        if (!countersReset)
            setStatusCode(PaperOut);
        m_state.SignPage = settings.writeFotoo;
        m_state.CopiesMax = settings.copiesMax;
        m_statusTicks = 0;
        m_noInternetChecks = 0;
        m_printJob.reset();
        m_faultAtStartPage.reset();
        m_sends.clear();
        m_sharesWaiting.clear();
        m_shareComposing.reset();
        m_effects.ensureFolder("tmp");
        m_effects.ensureFolder("arc");
        m_effects.deleteFolder("patterns/tmp");
        m_effects.deleteFolder("tmp");
        // The block applies once the limit is reached: with a limit of 300 and 300 prints made,
        // printing is blocked.
        if (settings.limitOn && settings.printsMade >= settings.printLimit) {
            setStatusCode(PrintLimitReached);
            log("Blokada wydruku - przekroczony linit wydruków");
        }
    });
}

void BoothFlow::activate()
{
    guarded([&] {
        m_effects.navigate("about:blank");
        writePageData("selectpattern");
        if (m_state.PatternList.empty())
            setStatusCode(NoActivePattern);
        // startFilm chooses the animation as the start page; otherwise the pattern choice is the
        // start page.
        m_state.StartPage = m_settings.startFilm ? StartAnimation : SelectPattern;
        showPage(m_state.StartPage);
    });
}

void BoothFlow::setStatusCode(int code)
{
    // Setting the same code again does nothing, so a repeated fault neither ends the visit log
    // twice nor reports the change again.
    if (m_state.StatusCode == code)
        return;
    // Sending faults and a lost connection return the guest to SelectAction; others end the visit.
    if (code > 0 && code != NoInternet && !isSendingFault(code))
        m_visitLog.end("fault " + std::to_string(code));
    m_state.StatusCode = code;
    m_effects.statusCodeChanged(code);
}

void BoothFlow::showPage(int index)
{
    // An index with no page name leaves the state and the browser as they are.
    if (pageName(index).empty()) {
        trace("ShowPage: no page " + std::to_string(index));
        return;
    }
    m_state.CurrentUrl = pageUrl(index);
    writePageData(pageName(index));
    m_effects.navigate(m_state.CurrentUrl);
    // A fault put off until the start page is applied once: std::exchange empties it as it is
    // read.
    if (index == m_state.StartPage && m_faultAtStartPage)
        setStatusCode(*std::exchange(m_faultAtStartPage, std::nullopt));
}

void BoothFlow::writePageData(const std::string &page)
{
    m_effects.writePageData(page, m_state);
}

void BoothFlow::closeSignaturePad()
{
    m_state.SignatureRunning = false;
    m_effects.endSignaturePad();
}

void BoothFlow::enableTimer(TimerId id)
{
    // m_timerOn is indexed by the TimerId value and mirrors which timers the effects are running.
    bool &on = m_timerOn[static_cast<int>(id)];
    if (on)
        return; // enabling a running timer does not restart it
    on = true;
    m_effects.startTimer(id, timerInterval(id));
}

void BoothFlow::disableTimer(TimerId id)
{
    bool &on = m_timerOn[static_cast<int>(id)];
    if (!on)
        return;
    on = false;
    m_effects.stopTimer(id);
}

void BoothFlow::restartInactivityTimer()
{
    // enableTimer ignores a running timer, so the timer is stopped first to make the restart real.
    disableTimer(TimerId::Out);
    m_state.TimeOutTicks = 0;
    enableTimer(TimerId::Out);
}

void BoothFlow::navigateComplete(const std::string &url)
{
    guarded([&] { handleNotification(url); });
}

void BoothFlow::handleNotification(const std::string &url)
{
    // An empty result means the URL carries no notification. It is still traced and still resets
    // the timers below.
    const std::optional<Notification> n = splitNotification(url);
    if (n && n->page == "PrepareFacebook" && n->rest.find('|') != std::string::npos) {
        // The guest's Facebook password never reaches the trace memo.
        Notification shown = *n;
        shown.rest = maskPassword(shown.rest);
        shown.first = maskPassword(shown.first);
        trace("NavigateComplete" + url.substr(0, url.find('#')) + "#" + shown.page + "-" + shown.command + "-" +
              shown.rest);
        trace("decode :" + shown.page + ",  " + shown.command + ",  " + shown.first + ",  " + shown.second + ", " +
              shown.rest);
    } else {
        trace("NavigateComplete" + url);
        if (n)
            trace("decode :" + n->page + ",  " + n->command + ",  " + n->first + ",  " + n->second + ", " + n->rest);
    }
    // Every navigation, even one that cannot be parsed, re-arms the Start timer, drops a deferred
    // URL and zeroes the inactivity count.
    enableTimer(TimerId::Start);
    m_state.DeferredUrl.clear();
    m_state.TimeOutTicks = 0;
    if (!n)
        return;
    Context c{url, n->page, n->command, n->first, n->second, n->rest, {}};

    // While a shot runs, only the latest notification is kept. A GoToNextPage also sets
    // NextRequested, which shotFinished then carries out.
    if (m_state.Busy) {
        if (c.command == "GoToNextPage")
            m_state.NextRequested = true;
        m_state.DeferredUrl = url;
        return;
    }
    // While a fault code is set, page notifications change nothing.
    if (m_state.StatusCode > 0)
        return;

    // Arrival actions run first because they can rewrite page, command and first (GoToStartPage, a
    // single active pattern) before the rules read them.
    arrivalActions(c);
    m_state.CurrentPageName = c.page;
    // The effective page comes from PageIndex as the arrival actions left it, not from the page
    // that sent the notification.
    c.effective = pageName(m_state.PageIndex);
    // A time-out during editing gets its own name, which previousPageRules uses to move on to the
    // next photo to edit.
    if (c.page == "TimeOut" && m_state.PhotoOnEdit >= 1)
        c.effective = "EditFinishPhotoTimeOut";

    if (c.command == "GoToNextPage")
        nextPageRules(c);
    if (c.command == "GoToPreviousPage")
        previousPageRules(c);
    // The rewrites come after the navigation rules, so they see the page names those rules
    // updated.
    commandRewrites(c);
    commandActions(c);
}

void BoothFlow::arrivalActions(Context &c)
{
    const std::string &p = c.page;
    // The start animation ends any unfinished visit and clears the visit's photo number, print
    // flags and tmp folder.
    if (p == "StartAnimation") {
        m_state.PageIndex = StartAnimation;
        m_state.SignatureRunning = false;
        disableTimer(TimerId::Out);
        m_effects.endSignaturePad();
        endUnfinishedVisit({});
        m_state.PhotoNumber = 0;
        m_state.PrintedThisVisit = false;
        m_state.PrintNotice.clear();
        m_composeAfterEdits = false;
        m_effects.deleteFolder("tmp");
    }
    if (p == "CountDown") {
        disableTimer(TimerId::Out);
        m_state.TimeOutTicks = 0;
        if (m_settings.showPodg)
            m_effects.showLivePreview(true);
    }
    // These pages restart the inactivity timer and close a signature pad that is still open.
    if (p == "StartPhotos" || p == "SetCopies" || p == "AcceptFinishPhoto") {
        restartInactivityTimer();
        closeSignaturePad();
        if (p == "AcceptFinishPhoto")
            m_state.PageIndex = AcceptFinishPhoto;
    }
    if (p == "ThankYou") {
        m_visitLog.end("finished");
        m_state.ActionPage = 0;
        m_state.PrintStarted = 0;
        m_effects.deleteFolder("tmp");
        m_effects.deleteFolder("patterns/tmp");
    }
    if (p == "SelectPattern") {
        rereadPaperAndLimit();
        m_effects.deleteFile(kFinishedPhoto);
        if (m_state.StartPage == StartAnimation)
            restartInactivityTimer();
        else
            disableTimer(TimerId::Out);
        m_state.PageIndex = SelectPattern;
        closeSignaturePad();
        writePageData("SelectPattern");
        // With one active pattern, the pattern page selects it at once: the rewritten command and
        // argument run through selectedPattern.
        if (onePatternActive()) {
            c.command = "SelectedPattern";
            c.first = "patt0";
        }
        if (m_state.PatternList.empty())
            setStatusCode(NoActivePattern);
    }
    if (c.command == "GoToStartPage")
        goToStartPage(c);
    // On any of these pages, PageIndex follows the page and the inactivity timer starts over.
    const std::pair<const char *, int> sharingPages[] = {
        {"SelectAction", SelectAction},       {"PrepareEmail", PrepareEmail}, {"SendEmail", SendEmail},
        {"SendFacebook", SendFacebook},       {"SendSms", SendSms},           {"SendWww", SendWww},
        {"SignFinishPhoto", SignFinishPhoto},
    };
    for (const auto &[name, index] : sharingPages) {
        if (c.page == name) {
            restartInactivityTimer();
            m_state.PageIndex = index;
        }
    }
    if (c.page == "EditFinishPhoto") {
        restartInactivityTimer();
    }
    if (c.page == "PrepareToPhotos" || c.page == "PrintFinishPhoto") {
        disableTimer(TimerId::Out);
    }
    // A new shot sequence starts: the edit position is reset, the live overlay is hidden and the
    // old finished photo is removed.
    if (c.page == "TakePhoto") {
        m_state.PhotoOnEdit = 0;
        if (m_settings.showPodg)
            m_effects.showLivePreview(false);
        disableTimer(TimerId::Out);
        m_effects.deleteFile(kFinishedPhoto);
        trace(std::string("delete ") + kFinishedPhoto);
        // A new visit's shots begin: the finishing page must be loaded afresh for it,
        // whatever the last visit left here.
        m_state.MakeFinishUrl.clear();
    }
}

void BoothFlow::goToStartPage(Context &c)
{
    // A time-out ends the log as "time-out"; any other return to the start ends it as "cancelled".
    m_visitLog.end(c.page == "TimeOut" ? "time-out" : "cancelled");
    if (c.page == "TimeOut")
        endUnfinishedVisit("nobody answered the time-out on " + pageName(m_state.PageIndex));
    else
        endUnfinishedVisit("the guest started again on " + c.page);
    disableTimer(TimerId::Out);
    closeSignaturePad();
    m_state.PageIndex = m_state.StartPage;
    // With one active pattern, a SelectPattern start page is not shown; the SelectedPattern
    // command goes straight to the photos.
    if (m_state.PageIndex == SelectPattern && onePatternActive()) {
        c.command = "SelectedPattern";
        c.first = "patt0";
    } else {
        showPage(m_state.PageIndex);
    }
    // Later steps see the start page as the notifying page.
    c.page = pageName(m_state.PageIndex);
}

// Most branches set PageIndex one below their target, because of the general increment further
// down. For example, ThankYou sets StartPage - 1, and the increment lands on StartPage.
void BoothFlow::nextPageRules(Context &c)
{
    VisitState &s = m_state;
    const FlowSettings &o = m_settings;
    if (s.SignatureRunning)
        m_effects.closeSignaturePadWindow();
    if (c.page == "TakePhoto") {
        trace(c.page);
        if (o.editPhoto && s.ShotsDone) {
            s.PageIndex = SendWww; // the marker for "more photos to edit"
            s.EditIndex = 1;
        }
    }
    if (c.page == "StartPhotos") {
        if (s.PageIndex != StartPhotos && o.timeUstaw < 1)
            s.PageIndex = PrepareToPhotos;
        if (o.delayOdlicz < 1)
            s.PageIndex = CountDown;
    }
    if (c.page == "EditFinishPhoto")
        c.effective = "EditFinishPhoto";
    // The copies page gives its count in the first argument. Clearing the command keeps it from
    // being read as another command, and PrintStarted = 0 lets printing start again.
    if (c.page == "SetCopies") {
        s.PageIndex = AcceptFinishPhoto;
        c.command.clear();
        s.Copies = parseInt(c.first);
        s.PrintStarted = 0;
        trace("il copy " + std::to_string(s.Copies));
    }
    if (c.effective == "ThankYou")
        s.PageIndex = s.StartPage - 1;
    if (c.effective == "SelectPattern" && o.timeUstaw < 1)
        s.PageIndex += 1;
    if (c.effective == "PrepareToPhotos" && !o.butStart)
        s.PageIndex += 1;
    // Without the accept step, the finished photo goes straight to printing, or to the copies page
    // when copiesShow is on.
    if (c.effective == "MakeFinishPhoto") {
        closeSignaturePad();
        if (!o.acceptFoto) {
            s.PageIndex = PrintFinishPhoto;
            c.command = "PrintFinishPhoto";
            if (o.copiesShow) {
                s.PageIndex = TimeOut; // + 1 below: SetCopies
                c.command.clear();
            }
        }
    }
    if (c.effective == "EditFinishPhoto") {
        // An empty first argument means no edits were made; each edit that is started is counted
        // in m_editsRunning.
        if (o.editPhoto && !c.first.empty()) {
            ++m_editsRunning;
            m_effects.applyEdits({s.photo(s.PhotoOnEdit), c.rest, s.IconCategories});
        }
        if (s.PageIndex != SendWww)
            s.PageIndex = TakePhoto + (s.SignPage ? 0 : 1);
    }
    if (c.effective == "SignFinishPhoto" && s.PageIndex != SignFinishPhoto && !s.SignPage)
        s.PageIndex += 1;
    // The general step forward that the branches above are aimed at.
    s.PageIndex += 1;
    // A countdown of under one second is skipped in favour of TakePhoto.
    if (s.PageIndex == CountDown && o.delayOdlicz < 1)
        s.PageIndex = TakePhoto;
    // The copies page comes before printing, unless the guest is coming from that page.
    if (s.PageIndex == PrintFinishPhoto && c.page != "SetCopies" && o.copiesShow) {
        s.PageIndex = SetCopies;
        c.command.clear();
    }
    if (c.effective == "PrepareEmail") {
        s.PageIndex = SendEmail;
        s.ShareAddress = c.rest;
    }
    if (c.effective == "PrepareFacebook") {
        // Login and password are taken from the whole rest: a login (an e-mail address)
        // or a password may hold "-", which would cut the first argument short.
        const size_t bar = c.rest.find('|');
        s.ShareAddress = c.rest.substr(0, bar);
        // Without "|", the whole rest is the login and the password is empty.
        s.SharePassword = bar == std::string::npos ? std::string() : c.rest.substr(bar + 1);
        s.PageIndex = SendFacebook;
    }
    if (c.effective == "PrepareSms") {
        s.ShareAddress = c.first;
        s.PageIndex = SendSms;
    }
    // After a send or a print, the guest returns to the choice of actions when sharing is on;
    // otherwise the visit ends on ThankYou.
    if (c.effective == "SendEmail" || c.effective == "SendFacebook" || c.effective == "SendSms" ||
        c.effective == "SendWww" || c.effective == "PrintFinishPhoto")
        s.PageIndex = o.sharingEnabled() ? SelectAction : ThankYou;
    if (c.effective == "SelectAction")
        s.PageIndex = ThankYou;
    showPage(s.PageIndex);
    applyNextPageRule21();
    // For these pages only, the page name is moved on to the page just shown, so commandRewrites
    // works on that one.
    if (c.effective == "SignFinishPhoto" || c.effective == "SelectAction" || c.effective == "PrepareEmail" ||
        c.effective == "SendEmail")
        c.page = pageName(s.PageIndex);
}

// After EditFinishPhoto is shown: while photos remain to be edited, PageIndex holds
// the marker 21 that the next GoToNextPage consumes.
void BoothFlow::applyNextPageRule21()
{
    // This only applies after EditFinishPhoto was shown. With ShotCount 3, EditIndex 1 and then 2
    // set the marker; at 3 it is not set, and EditIndex becomes 4.
    if (m_state.PageIndex != EditFinishPhoto)
        return;
    if (m_state.ShotCount > m_state.EditIndex)
        m_state.PageIndex = SendWww;
    m_state.EditIndex += 1;
}

void BoothFlow::previousPageRules(Context &c)
{
    VisitState &s = m_state;
    const FlowSettings &o = m_settings;
    // Branches below set PageIndex one above the target, because of the general step back (which
    // is skipped for TimeOut).
    bool backToLastEdit = false;
    closeSignaturePad();
    // All three prepare pages go back to the page just before PrepareEmail.
    if (c.page == "PrepareSms" || c.page == "PrepareFacebook" || c.page == "PrepareEmail")
        s.PageIndex = PrepareEmail;
    if (c.page == "AcceptFinishPhoto")
        s.PageIndex = s.SignPage ? MakeFinishPhoto : PrepareToPhotos;
    if (c.page == "EditFinishPhoto")
        s.PageIndex = o.timeUstaw >= 1 ? StartPhotos : PrepareToPhotos;
    if (c.page == "SignFinishPhoto") {
        if (o.editPhoto && s.ShotCount >= 1) {
            // Back to the drawing page with the last photo on it; the next GoToNextPage
            // there returns to the signature page.
            s.PageIndex = EditFinishPhoto + 1;
            // With EditIndex equal to ShotCount, applyNextPageRule21 sets no marker, so the next
            // GoToNextPage leaves the drawing page.
            s.EditIndex = s.ShotCount;
            backToLastEdit = true;
        } else {
            s.PageIndex = o.timeUstaw >= 1 ? StartPhotos : PrepareToPhotos;
        }
    }
    if (c.page == "SetCopies" && (o.sharingEnabled() || o.acceptFoto)) {
        // The copies page's way back: to the choice of actions, or to the photo to accept.
        s.PageIndex = (o.sharingEnabled() ? SelectAction : AcceptFinishPhoto) + 1;
    }
    if (c.page != "TimeOut")
        s.PageIndex -= 1;
    // Going back never moves past the start page.
    if (s.PageIndex < s.StartPage)
        s.PageIndex = s.StartPage;
    // With one active pattern, the pattern page is skipped on the way back as well, when the
    // animation is the start page.
    if (s.PageIndex == SelectPattern && onePatternActive() && s.StartPage == StartAnimation)
        s.PageIndex = StartAnimation;
    // Back from the choice of actions goes straight to the accept page or StartPhotos, overriding
    // the steps above.
    if (c.effective == "SelectAction" && c.page != "TimeOut")
        s.PageIndex = o.acceptFoto ? AcceptFinishPhoto : StartPhotos;
    if (s.PageIndex == SelectPattern && onePatternActive()) {
        c.command = "SelectedPattern";
        c.first = "patt0";
    } else if (c.effective == "EditFinishPhotoTimeOut") {
        if (s.ShotCount > s.EditIndex)
            s.PageIndex = SendWww;
        showPage(EditFinishPhoto);
        s.EditIndex += 1;
    } else {
        showPage(s.PageIndex);
        if (backToLastEdit)
            applyNextPageRule21();
    }
    if (c.effective == "SignFinishPhoto" || c.effective == "SelectAction" || c.effective == "PrepareEmail" ||
        c.effective == "SendEmail")
        c.page = pageName(s.PageIndex);
}

void BoothFlow::commandRewrites(Context &c)
{
    // On these two pages, the command is always the page's name, whatever the notification
    // carried.
    if (c.page == "EditFinishPhoto")
        c.command = "EditFinishPhoto";
    if (c.page == "SignFinishPhoto")
        c.command = "SignFinishPhoto";
    // A command that is already set is kept; an empty one is filled from the table for the listed
    // pages.
    if (!c.command.empty())
        return;
    static const std::pair<const char *, const char *> kRewrites[] = {
        {"CSelectAction", "SelectAction"}, {"SendEmail", "SendEmail"}, {"SendWww", "SendWWW"}, {"SendSms", "SendSMS"},
        {"SendFacebook", "SendFACE"},
    };
    for (const auto &[page, command] : kRewrites)
        if (c.page == page)
            c.command = command;
}

void BoothFlow::commandActions(Context &c)
{
    VisitState &s = m_state;
    // The checks are independent, so a command rewritten by an earlier step is handled here in the
    // same pass.
    if (c.command == "SelectedPattern")
        selectedPattern(c);
    if (c.command == "TakePhoto")
        takePhoto();
    if (c.command == "MakeFinishPhoto" || (c.command == "EndOfVideo" && c.page == "MakeFinishPhoto"))
        makeFinishPhoto(c);
    // Discarding starts the shots again from shot 1, or returns to the start page when gotoStart
    // is on.
    if (c.command == "DiscardPhoto") {
        s.PhotoNumber = 0;
        s.PageIndex = m_settings.timeUstaw < 1 ? StartPhotos : PrepareToPhotos;
        s.ShotNumber = 1;
        if (m_settings.gotoStart)
            s.PageIndex = s.StartPage;
        showPage(s.PageIndex);
    }
    if (c.command == "AcceptPhoto")
        acceptPhoto(c);
    if (c.command == "SignFinishPhoto") {
        restartInactivityTimer();
        s.SignatureRunning = true;
        // The signature area comes from the rest of the notification, and the Podpis timer watches
        // the pad.
        s.SignArea = parsePageArea(c.rest);
        enableTimer(TimerId::Podpis);
    }
    if (c.command == "SelectedAction")
        selectedAction(c);
    const std::pair<const char *, TimerId> sends[] = {{"SendEmail", TimerId::Email},
                                                      {"SendSMS", TimerId::Sms},
                                                      {"SendWWW", TimerId::Www},
                                                      {"SendFACE", TimerId::Face}};
    // Each send command records the current page URL and starts its own timer. enableTimer ignores
    // a timer that is already running.
    for (const auto &[command, timer] : sends) {
        if (c.command == command) {
            s.CurrentUrl = pageUrl(s.PageIndex);
            enableTimer(timer);
        }
    }
    // PrintStarted lets only the first print command start the Druk timer. SetCopies, ThankYou and
    // "act0" reset it.
    if (c.command == "PrintFinishPhoto" && s.PrintStarted == 0) {
        s.PrintStarted += 1;
        s.CurrentUrl = pageUrl(s.PageIndex);
        enableTimer(TimerId::Druk);
    }
}

void BoothFlow::selectedPattern(Context &c)
{
    VisitState &s = m_state;
    if (s.StartPage == StartAnimation)
        restartInactivityTimer();
    else
        disableTimer(TimerId::Out);
    s.PhotoNumber = 0;
    s.PrintedThisVisit = false;
    s.PrintNotice.clear();
    // "patt3" selects entry 3 of PatternList. An index out of range is logged and leaves the page
    // as it was.
    const int n = numberAfter(c.first, 4);
    if (n < 0 || n >= static_cast<int>(s.PatternList.size())) {
        log("SelectedPattern: no pattern " + c.first);
        return;
    }
    s.SelectedFrame = s.PatternList[n];
    // The pattern page's colour step adds "bw" (black-and-white) or "color".
    s.Greyscale = m_settings.wybColor && c.second == "bw";
    trace("Ramka nr " + std::to_string(n) + "=" + s.SelectedFrame + (s.Greyscale ? " (black-and-white)" : ""));
    s.PageIndex = PrepareToPhotos;
    const int entry = m_library.findPatternByThumb(s.SelectedFrame);
    const int slots = m_library.countSlots(entry);
    // A pattern whose entry has no slot stops here, before the visit log starts.
    if (slots < 1) {
        // A pattern without a usable slot cannot be photographed: a configuration fault.
        log("Wzorzec bez zdjec: " + s.SelectedFrame);
        setStatusCode(NoActivePattern);
        return;
    }
    s.ShotCount = slots;
    m_visitLog.start(s.SelectedFrame, slots);
    s.SignPage = m_library.wantsSignature(entry);
    s.ShotNumber = 1;
    // Pages that the settings turn off are skipped in order: the setup page, then the start
    // button, then a countdown of under one second.
    if (m_settings.timeUstaw < 1)
        s.PageIndex += 1;
    if (!m_settings.butStart && s.PageIndex == StartPhotos)
        s.PageIndex = CountDown;
    if (s.PageIndex == CountDown && m_settings.delayOdlicz < 1)
        s.PageIndex = TakePhoto;
    showPage(s.PageIndex);
}

// Prepares the page to show after this shot and starts the shot. The result comes back later
// through shotFinished, with Busy set in the meantime.
void BoothFlow::takePhoto()
{
    VisitState &s = m_state;
    s.ShotsDone = false;
    disableTimer(TimerId::Out);
    closeSignaturePad();
    s.PageIndex = m_settings.editPhoto ? EditFinishPhoto : TakePhoto;
    s.EditIndex = 1;
    // With ShotCount 2, the first call moves ShotNumber to 2 and takes photo 1; the second call
    // takes photo 2 and sets ShotsDone.
    if (s.ShotNumber < s.ShotCount) {
        s.PageIndex = m_settings.butComOn ? PrepareToPhotos : StartPhotos;
        if (s.PageIndex == StartPhotos && m_settings.delayOdlicz < 1)
            s.PageIndex = CountDown;
        s.ShotNumber += 1;
        s.PhotoNumber += 1;
    } else {
        s.PhotoNumber += 1;
        m_effects.deleteFile("tmp/podpis.bmp");
        s.ShotsDone = true;
        if (s.PageIndex == EditFinishPhoto)
            s.EditIndex = 1;
        else if (!s.SignPage)
            s.PageIndex += 1;
    }
    s.NextRequested = false;
    s.Busy = true;
    m_effects.takePhoto({s.PhotoNumber, s.SelectedFrame});
}

void BoothFlow::shotFinished(const ShotResult &result)
{
    guarded([&] {
        VisitState &s = m_state;
        // A result that arrives when no shot is running is ignored.
        if (!s.Busy)
            return; // no shot is running
        // The path is stored even when the camera reported a fault.
        s.setPhoto(s.PhotoNumber, result.path);
        s.Busy = false;
        if (result.statusCode) {
            logCameraFault(*result.statusCode, "shot " + std::to_string(s.PhotoNumber));
            setStatusCode(*result.statusCode);
            // The visit cannot go on: its shots are kept, and the start page waits behind
            // the fault panel rather than a page that waits for a photo.
            endUnfinishedVisit("the camera failed on shot " + std::to_string(s.PhotoNumber));
            s.NextRequested = false;
            disableTimer(TimerId::Out);
            s.PageIndex = s.StartPage;
            showPage(s.StartPage);
            return;
        }
        m_visitLog.shot();
        // A GoToNextPage that came in during the shot is carried out now. The SendWww marker and
        // the increment follow the same rule as in nextPageRules.
        if (s.NextRequested) {
            if (s.PageIndex == EditFinishPhoto)
                s.PageIndex = SendWww;
            s.PageIndex += 1;
            showPage(s.PageIndex);
            applyNextPageRule21();
        }
        s.NextRequested = false;
    });
}

void BoothFlow::makeFinishPhoto(Context &c)
{
    VisitState &s = m_state;
    disableTimer(TimerId::Out);
    s.PhotoOnEdit = 0;
    // Every call asks for a new archive name for the print.
    s.PrintFile = m_effects.newArchiveName("print");
    closeSignaturePad();
    s.PageIndex = AcceptFinishPhoto;
    if (!m_settings.acceptFoto) {
        s.PageIndex = PrintFinishPhoto;
        c.command = "PrintFinishPhoto";
        if (m_settings.sharingEnabled()) {
            s.PageIndex = SelectAction;
            c.command.clear();
        }
    }
    if (s.PageIndex == AcceptFinishPhoto)
        restartInactivityTimer();
    if (s.PageIndex == PrintFinishPhoto && m_settings.copiesShow) {
        s.PageIndex = SetCopies;
        c.command.clear();
    }
    // When the finished photo already exists, the target page is shown and its URL is remembered
    // as the finishing URL.
    if (m_effects.finishedPhotoReady()) {
        disableTimer(TimerId::Prpare);
        showPage(s.PageIndex);
        s.MakeFinishUrl = s.CurrentUrl;
    } else {
        notReadyFinishPhoto();
    }
}

// The finished photo is not there yet: the finishing page is loaded (once per URL) and
// composition starts after "TimePrepare" seconds; the page reports again when its
// animation ends.
void BoothFlow::notReadyFinishPhoto()
{
    VisitState &s = m_state;
    const std::string url = pageUrl(MakeFinishPhoto);
    s.CurrentUrl = url;
    writePageData(pageName(s.PageIndex));
    // The finishing page is loaded, and the Prpare timer started, only when its URL changes.
    // TakePhoto clears MakeFinishUrl, so every visit loads it once.
    if (trim(s.MakeFinishUrl) != url) {
        m_effects.navigate(url);
        enableTimer(TimerId::Prpare);
    }
    s.MakeFinishUrl = url;
}

void BoothFlow::acceptPhoto(Context &c)
{
    VisitState &s = m_state;
    // With sharing on, the choice of actions comes first, and printing starts from there.
    if (m_settings.sharingEnabled()) {
        s.PageIndex = SelectAction;
        showPage(s.PageIndex);
        return;
    }
    disableTimer(TimerId::Out);
    if (m_effects.finishedPhotoReady()) {
        s.PageIndex = PrintFinishPhoto;
        if (m_settings.copiesShow) {
            s.PageIndex = SetCopies;
            c.command.clear();
        }
        disableTimer(TimerId::Prpare);
        // The target page's URL replaces the finishing URL, so a later call to notReadyFinishPhoto
        // loads the finishing page again.
        s.MakeFinishUrl = pageUrl(s.PageIndex);
        showPage(s.PageIndex);
    } else {
        notReadyFinishPhoto();
    }
}

void BoothFlow::selectedAction(Context &c)
{
    VisitState &s = m_state;
    s.ActionPage = m_settings.copiesShow ? SetCopies : PrintFinishPhoto;
    // "act2" gives 2. Any number not listed keeps the print page, or the copies page when
    // copiesShow is on.
    switch (numberAfter(c.first, 3)) {
    case 0:
        s.PrintStarted = 0; // printing may start again
        break;
    case 1:
        s.ActionPage = PrepareEmail;
        break;
    case 2:
        s.ActionPage = PrepareFacebook;
        break;
    case 3:
        s.ActionPage = PrepareSms;
        break;
    case 4:
        s.ActionPage = SendWww;
        break;
    default:
        break;
    }
    s.PageIndex = s.ActionPage;
    showPage(s.PageIndex);
}

} // namespace velano::booth
