#pragma once

#include "visit_state.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velano::booth {

// The booth's timers. The flow decides when each runs; the host (the main window with
// QTimers, or a replay with virtual timers) runs them and reports each expiry back
// through BoothFlow::timerFired. A timer keeps firing at its interval until stopped.
enum class TimerId {
    Start,  // 100 ms: status watcher and kiosk keeper
    Out,    // 1000 ms: inactivity time-out
    Prpare, // "TimePrepare" s: starts the finished-photo composition
    Druk,   // 1000 ms: print job
    Podpis, // 100 ms: starts the signature pad
    Close,  // 100 ms: exit gate
    Email,  // 3000 ms each: sending
    Sms,
    Face,
    Www,
    ClearError, // 5000 ms: clears a sending fault
};
inline constexpr int kTimerCount = 11;
const char *timerName(TimerId id);

enum class SendChannel { Email, Sms, Www, Face };
const char *channelName(SendChannel channel); // "email", "sms", "www", "face"

enum class ComposeKind {
    Preview, // finished photo for the screen: "tmp/tmp.jpg", archived under PrintFile
    Share,   // before sending: screen resolution, written to PrintFile, no print
};

// One guest shot: the photo number it fills, and the pattern chosen (its preview is
// prepared as soon as the shot is stored).
struct ShotRequest {
    int photoNumber = 0;
    std::string selectedFrame; // thumbnail path of the chosen pattern
};

// One composition of the finished photo: the pattern, the shots in its slots (entries 1
// to 9 of Photos, "" where none) and the guest's black-and-white choice.
struct ComposeRequest {
    ComposeKind kind = ComposeKind::Preview;
    std::string printFile; // archive path of the print layout ("" for none)
    std::string selectedFrame;
    std::vector<std::string> shots;
    bool greyscale = false;
};

// The guest's stickers on one photo, as the drawing page sends them ("|" between
// stickers), with the sticker categories that page was given.
struct EditRequest {
    std::string photo;
    std::string stickers;
    std::vector<std::string> categories;
};

// A print job as the print timer hands it over (the fields of "param.dat").
struct PrintRequest {
    std::string selectedFrame;       // thumbnail path of the chosen pattern
    std::vector<std::string> photos; // entries 1 to 9 of Photos, "" where none
    int copies = 1;
    std::string printFile;  // archive path of the print layout
    bool greyscale = false; // the guest chose black-and-white
    int id = 0;             // the job's own id, carried back by its result
};

// The program folder (ending with "/"), and its pages folder ("patterns", as spelled on
// disk) the booth navigates in.
struct BoothFolders {
    std::string program;
    std::string pages;
};

// The paper left (the counter "licznik") and the operator's print limit.
struct Supplies {
    int paperLeft = 1;
    bool limitOn = false;
    int printLimit = 0;
    int printsMade = 0;
    bool limitReached() const { return limitOn && printsMade >= printLimit; }
};

// A printer's answer as the fault panel needs it: whether its state is a fault, and
// the texts of its state words.
struct PrinterReading {
    bool fault = false;
    std::string stateWords;
};

// The signature pad for one visit: the file name of the chosen pattern's thumbnail it
// shows, and the signing area the signature page reported in its own pixels (the pad is
// fitted there).
struct PadRequest {
    std::string thumbnail;
    std::optional<PageArea> area;
};

struct SendRequest {
    SendChannel channel = SendChannel::Email;
    std::string address;    // e-mail address, phone number or Facebook login; "" for WWW
    std::string password;   // Facebook password (never logged)
    std::string printFile;  // the finished photo's archive path
    int id = 0;             // the job's own id, carried back by its result
    bool viaGallery = true; // e-mail: a gallery link ("is_www"); off: the photo attached
};

// Everything the visit flow asks for but does not do itself. Calls come on the UI
// thread and must return at once: long work is started as a job whose completion the
// host reports back through the matching BoothFlow method (named below), later, on
// the same thread. The host never calls back into the flow from inside an effect.
class BoothEffects {
public:
    virtual ~BoothEffects() = default;

    // Browser. target is "about:blank" or an absolute file path with an optional
    // "#fragment"; the host turns it into a file URL keeping the fragment, and reports
    // the completed navigation with BoothFlow::navigateComplete(url).
    virtual void navigate(const std::string &target) = 0;

    // Camera: one guest shot, with "canon" deciding the device.
    // Completion: BoothFlow::shotFinished.
    virtual void takePhoto(const ShotRequest &request) = 0;
    // The web camera's live overlay; a request for the current visibility does nothing.
    virtual void showLivePreview(bool visible) = 0;

    // Imaging. Completion: BoothFlow::compositionFinished(kind, ok).
    virtual void compose(const ComposeRequest &request) = 0;
    // The guest's stickers applied to the photo's file. Completion: BoothFlow::editsFinished(ok).
    virtual void applyEdits(const EditRequest &request) = 0;

    // Printing: the print job of the print timer. Completion: BoothFlow::printFinished
    // with the request's id.
    virtual void startPrint(const PrintRequest &request) = 0;
    // Sending. Several sends may run at once, each answered on its own:
    // BoothFlow::sendFinished with the request's id.
    virtual void startSend(const SendRequest &request) = 0;

    // Signature pad ("kvsign"), started hidden without waiting.
    virtual bool isSignaturePadRunning() = 0;
    virtual void startSignaturePad(const PadRequest &request) = 0;
    // A close message to the pad's window "kvsignt": the pad saves and exits.
    virtual void closeSignaturePadWindow() = 0;
    // Ends every running pad process.
    virtual void endSignaturePad() = 0;

    // Where the booth is installed; asked once at start-up.
    virtual BoothFolders folders() = 0;

    // Files of the visit, named relative to the program folder; failures are logged or
    // ignored, never reported back (the next step rewrites what it needs).
    // Creates a folder when missing ("tmp", "arc").
    virtual void ensureFolder(const std::string &relative) = 0;
    // Deletes a folder ("tmp", "patterns/tmp") with its content.
    virtual void deleteFolder(const std::string &relative) = 0;
    // Deletes one file ("tmp/tmp.jpg"); a missing file is no fault.
    virtual void deleteFile(const std::string &relative) = 0;
    // Whether the visit's finished photo ("tmp/tmp.jpg") is there.
    virtual bool finishedPhotoReady() = 0;
    // Writes the data script of a page (named without regard to case) and records in
    // state what the page was given: the pattern list, the photo on edit with its sticker
    // categories, the copies offered (see PageDataWriter).
    virtual void writePageData(const std::string &page, VisitState &state) = 0;
    // A new archive path for a photo of the visit ("arc/Img<local time>_<kind>.jpg"),
    // named only: the composition writes it.
    virtual std::string newArchiveName(const std::string &kind) = 0;
    // Keeps the shots of a visit that ends unfinished in the archive; returns how many
    // were archived now (a shot the composition archived already is not counted).
    virtual int archiveShots(const std::vector<std::string> &shots) = 0;

    // The paper count and the print limit as they stand now: a visit start reads them
    // afresh, since a refill or a new limit may come while the booth runs.
    virtual Supplies readSupplies() = 0;
    // The automatic switch-off time in minutes after midnight, 0 for none. Read afresh on
    // each status check, since the operator may set it while the booth runs; an older
    // value in hours is converted and stored back.
    virtual int switchOffMinute() = 0;
    // The local time now, from the host's clock (the system's, or a replay's virtual
    // one): minutes after midnight, and as the log and the fleet show it
    // ("YYYY-MM-DD HH:MM:SS").
    virtual int minuteOfDay() = 0;
    virtual std::string localStamp() = 0;

    // A line for the booth's daily log (always written). A log that cannot be written
    // stops nothing the line belongs to (the exit gate, the switch-off): the line is left
    // out and the trace memo says why.
    virtual void log(const std::string &line) = 0;

    // The status code changed (0 = no fault).
    virtual void statusCodeChanged(int code) = 0;
    // The fault panel over the pages for a status code (hidden for 0), with the printer
    // state words a printer fault (4) adds to its caption.
    virtual void showStatusPanel(int code, const std::string &printerStateWords) = 0;

    // Timers: startTimer (re)starts from now with the interval; stopTimer stops.
    virtual void startTimer(TimerId id, std::chrono::milliseconds interval) = 0;
    virtual void stopTimer(TimerId id) = 0;

    // Kiosk keeping on each status check: window at 0,0, taskbar and desktop hidden,
    // the pointer hidden again when hidePointer.
    virtual void keepKiosk(bool hidePointer) = 0;
    // The inactivity count for the window caption.
    virtual void showTimeOutCount(int ticks) = 0;
    // The password gate (automatic cancel on, product "Velano").
    // Completion: BoothFlow::passwordGateClosed(accepted).
    virtual void showPasswordGate() = 0;
    // Closes the main window (the shutdown sequence follows).
    virtual void closeBooth() = 0;
    // Ends the machine by force: restart or power off.
    virtual void switchOff(bool reboot) = 0;

    // A line for the trace memo.
    virtual void trace(const std::string &line) = 0;
};

} // namespace velano::booth
