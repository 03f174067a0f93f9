// The booth's timers, the jobs they start and the input besides the pages.
#include "booth_flow.h"

#include "helpers.h"
#include "page_table.h"
#include "status_messages.h"
#include "text.h"

#include <algorithm>
#include <utility>

namespace velano::booth {
namespace {

bool isSendingPage(int index)
{
    return index == SendEmail || index == SendFacebook || index == SendSms || index == SendWww;
}

} // namespace

const char *timerName(TimerId id)
{
    static const char *const kNames[kTimerCount] = {"TimerStart",  "TimerOut",   "TimerPrpare",    "TimerDruk",
                                                    "TimerPodpis", "TimerClose", "TimerEmail",     "TimerSms",
                                                    "TimerFace",   "TimerWWW",   "TimerClearError"};
    return kNames[static_cast<int>(id)];
}

const char *channelName(SendChannel channel)
{
    switch (channel) {
    case SendChannel::Email:
        return "email";
    case SendChannel::Sms:
        return "sms";
    case SendChannel::Www:
        return "www";
    case SendChannel::Face:
        return "face";
    }
    return "";
}

std::chrono::milliseconds BoothFlow::timerInterval(TimerId id) const
{
    using std::chrono::milliseconds;
    switch (id) {
    case TimerId::Start:
    case TimerId::Podpis:
    case TimerId::Close:
        return milliseconds(100);
    case TimerId::Out:
    case TimerId::Druk:
        return milliseconds(1000);
    case TimerId::Prpare:
        // "TimePrepare" 0 composes at once rather than never.
        return milliseconds(std::max(1, m_settings.timePrepare * 1000));
    case TimerId::Email:
    case TimerId::Sms:
    case TimerId::Face:
    case TimerId::Www:
        return milliseconds(3000);
    case TimerId::ClearError:
        return milliseconds(5000);
    }
    return milliseconds(1000);
}

void BoothFlow::timerFired(TimerId id)
{
    if (!m_timerOn[static_cast<int>(id)])
        return; // stopped after the host queued this expiry
    guarded([&] {
        switch (id) {
        case TimerId::Start:
            statusCheck();
            break;
        case TimerId::Out:
            inactivityTick();
            break;
        case TimerId::Prpare:
            prepareTimer();
            break;
        case TimerId::Druk:
            printTimer();
            break;
        case TimerId::Podpis:
            signaturePadTimer();
            break;
        case TimerId::Close:
            exitGateTimer();
            break;
        case TimerId::Email:
            sendTimer(id, SendChannel::Email);
            break;
        case TimerId::Sms:
            sendTimer(id, SendChannel::Sms);
            break;
        case TimerId::Face:
            sendTimer(id, SendChannel::Face);
            break;
        case TimerId::Www:
            sendTimer(id, SendChannel::Www);
            break;
        case TimerId::ClearError:
            clearSendingFault();
            break;
        }
    });
}

// TimerStartTimer: every eleventh tick (about every 1.1 s) the fault panel, the
// recoveries from sending faults, the automatic switch-off and the kiosk lock.
void BoothFlow::statusCheck()
{
    if (++m_statusTicks <= 10)
        return;
    m_statusTicks = 0;
    VisitState &s = m_state;

    if (isSendingFault(s.StatusCode))
        enableTimer(TimerId::ClearError);
    m_effects.showStatusPanel(s.StatusCode, m_printerStateWords);

    if (s.StatusCode == NoInternet)
        ++m_noInternetChecks;
    else
        m_noInternetChecks = 0;
    if (m_noInternetChecks > 5) {
        setStatusCode(NoFault);
        s.PageIndex = SelectAction;
        showPage(SelectAction);
    }
    automaticSwitchOff();
    m_effects.keepKiosk(m_settings.hideCursor);
}

// TimerClearErrorTimer: a sending fault stays on the panel for the timer's whole five
// seconds (clearing it on the check that showed it left it up for about one), then the
// guest goes back to SelectAction to choose another channel.
void BoothFlow::clearSendingFault()
{
    disableTimer(TimerId::ClearError);
    const bool sending = isSendingFault(m_state.StatusCode);
    setStatusCode(NoFault);
    if (!sending)
        return;
    m_effects.showStatusPanel(NoFault, {});
    m_state.PageIndex = SelectAction;
    showPage(SelectAction);
}

// The switch-off is asked on every check, so a refused one is asked again for the
// whole quarter of an hour.
void BoothFlow::automaticSwitchOff()
{
    const int offtime = m_effects.switchOffMinute();
    if (offtime <= 0)
        return;
    const int minute = m_effects.minuteOfDay();
    if (minute >= offtime && minute <= offtime + 15) {
        log("Koniec Programu");
        m_effects.switchOff(m_settings.reboot);
    }
}

// TimerOutTimer: an idle guest is shown the TimeOut page; PageIndex keeps the
// interrupted page, which GoToPreviousPage from TimeOut returns to.
void BoothFlow::inactivityTick()
{
    VisitState &s = m_state;
    s.TimeOutTicks += 1;
    if (m_settings.timeOut < 3 || waitingForHelper())
        s.TimeOutTicks = 0;
    m_effects.showTimeOutCount(s.TimeOutTicks);
    if (s.TimeOutTicks <= m_settings.timeOut)
        return;
    s.EditIndex = s.PhotoOnEdit;
    m_effects.endSignaturePad();
    restartInactivityTimer();
    writePageData(pageName(s.PageIndex));
    m_effects.navigate(pageUrl(TimeOut));
}

void BoothFlow::prepareTimer()
{
    disableTimer(TimerId::Prpare);
    if (m_state.Composing)
        return;
    // The composition reads the photos the guest decorated: it waits for their edits.
    if (m_editsRunning > 0) {
        m_composeAfterEdits = true;
        return;
    }
    trace("Prepare image");
    m_state.Composing = true;
    m_effects.compose(composeRequest(ComposeKind::Preview));
}

void BoothFlow::editsFinished(bool ok)
{
    guarded([&] {
        m_editsRunning = std::max(0, m_editsRunning - 1);
        if (!ok)
            trace("Edit failed");
        if (m_editsRunning == 0 && std::exchange(m_composeAfterEdits, false))
            prepareTimer();
    });
}

void BoothFlow::compositionFinished(ComposeKind kind, bool ok)
{
    guarded([&] {
        if (!ok)
            trace("Compose failed");
        if (kind == ComposeKind::Preview) {
            m_state.Composing = false;
            if (!ok)
                previewFailed();
            composeNextShare();
            return;
        }
        const std::optional<int> job = std::exchange(m_shareComposing, std::nullopt);
        const auto send = job ? m_sends.find(*job) : m_sends.end();
        if (send != m_sends.end())
            m_effects.startSend(send->second);
        composeNextShare();
    });
}

// No finished photo can be made (a shot is missing or unreadable, the pattern is
// broken): the finishing page would wait for it for ever, with no timer on. The visit
// ends: its shots are kept, the log says why, and the booth shows its start page.
void BoothFlow::previewFailed()
{
    log("Compose: no finished photo, the visit ends");
    m_visitLog.end("no finished photo");
    endUnfinishedVisit("no finished photo could be made");
    closeSignaturePad();
    m_state.MakeFinishUrl.clear();
    m_state.PageIndex = m_state.StartPage;
    showPage(m_state.StartPage);
}

bool BoothFlow::channelOn(SendChannel channel) const
{
    switch (channel) {
    case SendChannel::Email:
        return m_settings.isEmail;
    case SendChannel::Sms:
        return m_settings.isSms;
    case SendChannel::Www:
        return m_settings.isWww;
    case SendChannel::Face:
        return m_settings.isFace;
    }
    return false;
}

bool BoothFlow::waitingForHelper() const
{
    if (m_printJob)
        return true;
    return std::any_of(m_sends.begin(), m_sends.end(),
                       [](const auto &send) { return send.second.channel == SendChannel::Face; });
}

// TimerDrukTimer: one print at a time. Busy holds the pages back while it runs. A print
// asked for while sends run waits for them with its timer running: they write the same
// archive file.
void BoothFlow::printTimer()
{
    if (!m_sends.empty() && !m_state.PrintBusy) {
        trace("print waits for " + std::to_string(m_sends.size()) + " send(s)");
        return;
    }
    disableTimer(TimerId::Druk);
    if (m_state.PrintBusy)
        return;
    // No paper left (or the limit reached) by this visit's print: no second one.
    if (m_faultAtStartPage) {
        setStatusCode(*std::exchange(m_faultAtStartPage, std::nullopt));
        return;
    }
    m_state.PrintBusy = true;
    m_state.Busy = true;
    m_state.PrintedThisVisit = true;
    PrintRequest request;
    request.selectedFrame = m_state.SelectedFrame;
    for (int i = 1; i <= 9; ++i)
        request.photos.push_back(m_state.photo(i));
    request.copies = m_state.Copies;
    request.printFile = m_state.PrintFile;
    request.greyscale = m_state.Greyscale;
    const HelperCommand helper = printHelperCommand(m_folders.program);
    request.id = ++m_lastJobId;
    m_printJob = request.id;
    trace(helper.commandLine);
    m_effects.startPrint(request);
}

void BoothFlow::printFinished(const PrintResult &result)
{
    guarded([&] {
        if (!m_state.PrintBusy || result.id != m_printJob) {
            trace("print result " + std::to_string(result.id) + " belongs to no running print");
            return;
        }
        m_printJob.reset();
        m_printerStateWords = result.printerStateWords;
        const int code = result.statusCode.value_or(NoFault);
        // Only the sheets the print counted came out: none after a printer fault, none
        // when no helper of this booth answered.
        if (result.sheets > 0)
            m_visitLog.printed(result.sheets);
        if (!result.reprintNotice.empty()) {
            // The sheet comes out once the printer is ready: the guest hears that, not a fault.
            log("Print to be repeated once the printer is ready");
            m_state.PrintNotice = result.reprintNotice;
        } else if (result.sheets == 0 && code != NoFault && code != PaperOut && code != PrintLimitReached) {
            log("Printer fault after a print (status " + std::to_string(code) + "):" + result.printerStateWords);
        }
        // The guest who took the last sheet (or the last one the limit allows) sees the
        // thank-you page: the fault waits for the start page.
        if (code == PaperOut || code == PrintLimitReached)
            m_faultAtStartPage = code;
        else if (result.statusCode)
            setStatusCode(*result.statusCode);
        // The flags are cleared before the end-of-print notification, so it is acted on.
        m_state.PrintBusy = false;
        m_state.Busy = false;
        composeNextShare();
        m_effects.navigate(pageUrl(PrintFinishPhoto) + "#PrintFinishPhoto-GoToNextPage");
    });
}

void BoothFlow::signaturePadTimer()
{
    m_state.PhotoOnEdit = 0;
    disableTimer(TimerId::Podpis);
    const HelperCommand pad = signaturePadCommand(m_folders.program, m_state.SelectedFrame);
    trace(pad.commandLine);
    if (!m_effects.isSignaturePadRunning())
        m_effects.startSignaturePad({pad.arguments.front(), m_state.SignArea});
}

// Each send is a job of its own: the photo at the sharing resolution ("dpi_share") is
// composed for it, then it is sent, and its result comes back with its id.
void BoothFlow::sendTimer(TimerId id, SendChannel channel)
{
    disableTimer(id);
    if (!channelOn(channel)) {
        log(std::string("Send ") + channelName(channel) + ": switched off, nothing sent");
        return;
    }
    SendRequest request{channel, m_state.ShareAddress, m_state.SharePassword, m_state.PrintFile, ++m_lastJobId};
    request.viaGallery = m_settings.isWww;
    if (channel == SendChannel::Www)
        request.address.clear(); // the gallery upload goes to no guest address
    if (channel != SendChannel::Face)
        request.password.clear();
    m_sends.emplace(request.id, request);
    m_state.SendsRunning = static_cast<int>(m_sends.size());
    m_sharesWaiting.push_back(request.id);
    composeNextShare();
}

// The share compositions run one at a time, never beside the preview composition or a
// print: they all write "tmp/tmp.jpg" or the archive file.
ComposeRequest BoothFlow::composeRequest(ComposeKind kind) const
{
    ComposeRequest request{kind, m_state.PrintFile, m_state.SelectedFrame, {}, m_state.Greyscale};
    for (size_t k = 1; k < m_state.Photos.size(); ++k)
        request.shots.push_back(m_state.Photos[k]);
    return request;
}

void BoothFlow::composeNextShare()
{
    if (m_state.Composing || m_shareComposing || m_printJob || m_sharesWaiting.empty())
        return;
    m_shareComposing = m_sharesWaiting.front();
    m_sharesWaiting.pop_front();
    m_effects.compose(composeRequest(ComposeKind::Share));
}

void BoothFlow::sendFinished(const SendResult &result)
{
    guarded([&] {
        if (m_sends.erase(result.id) == 0) {
            trace("send result " + std::to_string(result.id) + " belongs to no running send");
            return;
        }
        m_state.SendsRunning = static_cast<int>(m_sends.size());
        const int code = result.statusCode.value_or(NoFault);
        m_visitLog.shared(channelName(result.channel), code == NoFault, code);
        if (result.statusCode)
            setStatusCode(*result.statusCode);
        if (isSendingFault(code) && m_state.StatusCode == code && isSendingPage(m_state.PageIndex)) {
            // The guest is told at once, and the choice of actions waits behind the panel:
            // the sending page, still counting down, never shows again.
            m_effects.showStatusPanel(code, {});
            enableTimer(TimerId::ClearError);
            m_state.PageIndex = SelectAction;
            showPage(SelectAction);
            return;
        }
        if (!m_state.DeferredUrl.empty())
            m_effects.navigate(m_state.DeferredUrl);
    });
}

void BoothFlow::exitGateTimer()
{
    disableTimer(TimerId::Close);
    if (m_state.GateOpen)
        return;
    m_state.GateOpen = true;
    log("Exit gate opened");
    m_effects.showPasswordGate();
}

void BoothFlow::passwordGateClosed(bool accepted)
{
    guarded([&] {
        log(accepted ? "Exit gate: code accepted, the booth closes"
                     : "Exit gate closed without the code (a wrong code or none)");
        if (accepted) {
            m_visitLog.end("closed by the operator");
            m_effects.closeBooth();
        }
        m_state.GateOpen = false;
    });
}

bool BoothFlow::browserClick(int x, int y)
{
    bool gate = false;
    guarded([&] {
        m_state.TimeOutTicks = 0;
        gate = x < 100 && y < 100;
        if (gate)
            enableTimer(TimerId::Close);
    });
    return gate;
}

void BoothFlow::statusPanelPress(int x, int y)
{
    guarded([&] {
        if (x < 100 && y < 100)
            enableTimer(TimerId::Close);
    });
}

void BoothFlow::userActivity()
{
    m_state.TimeOutTicks = 0;
}

bool BoothFlow::startButtonPortOpen() const
{
    return m_settings.portComBut > 0 && m_settings.butComOn && m_settings.butStart;
}

// VaComm2Ring: the physical button moves the flow on from StartPhotos only.
void BoothFlow::startButton()
{
    guarded([&] {
        trace("butt:" + m_state.CurrentPageName);
        if (m_state.CurrentPageName != "StartPhotos")
            return;
        m_state.PageIndex = StartPhotos;
        writePageData("StartPhotos");
        m_effects.navigate(pageUrl(StartPhotos) + "#StartPhotos-GoToNextPage");
    });
}

} // namespace velano::booth
