#pragma once

#include "effects.h"
#include "flow_settings.h"
#include "pattern_catalog.h"
#include "visit_log.h"
#include "visit_state.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace velano::booth {

// The result of one guest shot, reported by the camera side.
struct ShotResult {
    std::string path;              // the file planned for this photo (it may be missing)
    std::optional<int> statusCode; // a camera fault to show (2, 8, 21), if any
};

// The end of a print job: the status code to show (the print helper's result, or what
// printing inside the booth decided; nullopt leaves it unchanged) and, for a printer
// fault, the printer state words the fault panel adds.
struct PrintResult {
    std::optional<int> statusCode;
    std::string printerStateWords;
    int id = 0;     // the PrintRequest's id
    int sheets = 0; // sheets the print counted: only those came out
    // The printer aborted or stopped the job and the sheet will be printed again once the
    // printer is ready: what the thank-you page tells the guest instead of a printer fault
    // ("" when nothing waits).
    std::string reprintNotice;
};

// The end of one send: the code the sender set (0 after a good send, 20 or 22 to 25
// after a failure; nullopt leaves the status code unchanged).
struct SendResult {
    int id = 0; // the SendRequest's id
    SendChannel channel = SendChannel::Email;
    std::optional<int> statusCode;
};

// What the idle watch found, read afresh: the paper count, the print limit and, when
// the printer was asked ("printer_watch"), its state.
struct WatchReport {
    int paperLeft = 1;
    bool limitReached = false;
    std::optional<PrinterReading> printer;
};

// The visit flow: a state machine over the 22 guest pages, driven by page
// notifications, timer expiries and the completions of the jobs it starts. It decides;
// BoothEffects does. Everything runs on one thread and no handler waits for a job:
// while a capture or print runs, Busy makes notifications only be recorded (a
// GoToNextPage is carried out when the shot returns), and the print-busy flag keeps a
// second print from starting. A print and the sends are jobs of their own, each known
// by its id: a print asked for while sends run waits for them (they write the same
// archive file), with its timer still running.
class BoothFlow {
public:
    BoothFlow(BoothEffects &effects, PatternCatalog &library);

    // Start-up with what the host read for it (see readFlowStart): clears the visit
    // state, shows no paper when the start counters could not be reset, makes "tmp" and
    // "arc", deletes "patterns/tmp" and "tmp", and checks the print limit.
    void startUp(const FlowSettings &settings, bool countersReset = true);
    // The first activation: about:blank, the pattern list (status 7 when empty), then
    // the start page ("StartFilm" read again here).
    void activate();

    // EmbeddedWB1NavigateComplete2: one completed navigation, steps 1 to 13.
    void navigateComplete(const std::string &url);
    // A timer the flow started has expired.
    void timerFired(TimerId id);

    // Completions of the jobs the flow started.
    void shotFinished(const ShotResult &result);
    void compositionFinished(ComposeKind kind, bool ok);
    // The guest's stickers are on the photo (ok), or could not be put there.
    void editsFinished(bool ok);
    void printFinished(const PrintResult &result);
    void sendFinished(const SendResult &result);
    void passwordGateClosed(bool accepted);

    // Guest and operator input besides the pages.
    void startButton(); // VaComm2Ring and Memo1DblClick
    // EmbeddedWB1Click; true when the press opened the exit gate (it is then the
    // operator's, not the page's).
    bool browserClick(int x, int y);
    void statusPanelPress(int x, int y); // PanelStartMouseDown
    void userActivity();                 // EmbeddedWB1UpdateUI
    // The serial start button is only listened to with "ButComON", "but_start" and a port.
    bool startButtonPortOpen() const;

    // Any subsystem reports a fault (or its end) here.
    void setStatusCode(int code);

    // The idle watch (the host asks every few seconds): wanted while the booth waits on
    // its start page with nothing running, or while it shows a fault the watch clears
    // once its reason is gone (no paper 1, printer 4, print limit 11); the booth then
    // shows its start page again.
    bool watchWanted() const;
    void watchReport(const WatchReport &report);

    const VisitState &state() const { return m_state; }
    const VisitLog &visitLog() const { return m_visitLog; }
    // The state words of the last printer fault (status 4).
    const std::string &printerStateWords() const { return m_printerStateWords; }
    const FlowSettings &settings() const { return m_settings; }
    bool timerEnabled(TimerId id) const { return m_timerOn[static_cast<int>(id)]; }
    std::chrono::milliseconds timerInterval(TimerId id) const;

private:
    struct Context; // one notification being handled

    void handleNotification(const std::string &url);
    void arrivalActions(Context &c);
    void goToStartPage(Context &c);
    void nextPageRules(Context &c);
    void previousPageRules(Context &c);
    void commandRewrites(Context &c);
    void commandActions(Context &c);
    void selectedPattern(Context &c);
    void takePhoto();
    void makeFinishPhoto(Context &c);
    void notReadyFinishPhoto();
    void acceptPhoto(Context &c);
    void selectedAction(Context &c);
    void applyNextPageRule21();
    void rereadPaperAndLimit();
    void logCameraFault(int code, const std::string &when);
    void backToStartPage();

    // The page file of an index, as the booth navigates to it.
    std::string pageUrl(int index) const;
    void showPage(int index);
    void writePageData(const std::string &page);
    void closeSignaturePad();
    void restartInactivityTimer();
    void enableTimer(TimerId id);
    void disableTimer(TimerId id);
    bool onePatternActive() const { return m_state.PatternList.size() == 1; }

    void statusCheck();
    void automaticSwitchOff();
    void clearSendingFault();
    // Archives the shots of a visit that ends unfinished and logs why it ended.
    void endUnfinishedVisit(const std::string &why);
    void previewFailed();
    void inactivityTick();
    void prepareTimer();
    void printTimer();
    void signaturePadTimer();
    void exitGateTimer();
    void sendTimer(TimerId id, SendChannel channel);
    // The next send's share composition, when nothing else composes or prints.
    // The composition of the visit's photo as the flow's state asks for it.
    ComposeRequest composeRequest(ComposeKind kind) const;
    void composeNextShare();
    // The settings switch the channel on ("is_email", "is_sms", "is_www", "is_face").
    bool channelOn(SendChannel channel) const;
    // A print or a Facebook send runs: the guest waits for a helper program.
    bool waitingForHelper() const;
    void trace(const std::string &line) { m_effects.trace(line); }
    void log(const std::string &line) { m_effects.log(line); }
    void guarded(const std::function<void()> &body);

    BoothEffects &m_effects;
    PatternCatalog &m_library;
    FlowSettings m_settings;
    BoothFolders m_folders;
    VisitState m_state;
    std::array<bool, kTimerCount> m_timerOn{};
    int m_statusTicks = 0;            // TimerStart ticks, 0 to 10
    int m_noInternetChecks = 0;       // consecutive checks with code 20
    int m_editsRunning = 0;           // sticker edits under way on the visit's photos
    bool m_composeAfterEdits = false; // the preview composition waits for them
    int m_lastJobId = 0;
    std::optional<int> m_printJob;       // the print running
    std::map<int, SendRequest> m_sends;  // sends asked for and not finished
    std::deque<int> m_sharesWaiting;     // sends whose share composition waits its turn
    std::optional<int> m_shareComposing; // the send whose share composition runs
    // No paper (1) or the print limit (11) after this visit's sheet: shown at the start page.
    std::optional<int> m_faultAtStartPage;
    std::string m_printerStateWords;
    VisitLog m_visitLog;
};

} // namespace velano::booth
