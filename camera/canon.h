#pragma once

// TCanon: the driver of one Canon EOS camera on USB, over the camera layer in eds/.
// It finds the camera and reconnects by itself (a 1-second poll; also when a camera still
// present lost its connection), makes the camera hand
// every picture to the host, fires the shutter, downloads each new picture to a named
// file and reports it, switches live view to the host and grabs its frames, and reads
// and writes the exposure properties. Every failing camera call is logged.
//
// The driver lives on one thread (in the booth, the UI thread), which must run a Qt event
// loop: its poll timer and the camera's events (download, progress, state) run there, and
// so do the downloads, which only write out bytes the camera's thread already fetched.
// The camera's events find their driver through the context the driver hands the camera
// layer with its handlers; the driver takes its handlers back before it lets a camera go.
// One driver serves a program for its whole run: the camera layer starts with it once,
// and a connection lost or refused is made again by a connect, not by a new driver.
// The calls that wait for the camera come in two forms. The plain ones (ConnectCamera,
// TakePicture, SetLiveView, GrabLiveViewFrame, the properties) wait, for hosts off the UI
// thread or that may wait. The ...Async ones (the connection, the poll's reconnection, the
// whole shot with its live-view switch, live view and its frames, the release at closing)
// run as jobs on the driver's worker thread, one at a time in order, and report back
// queued to the driver's thread; destroying the driver drops the jobs not started and
// waits for the one running, so no report reaches a driver that is gone.

#include "eds/exposure_tables.h"
#include "eds/eds.h"
#include "filename_proc.h"

#include <QImage>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QTimer;

namespace velano::eds::detail {
class DeviceThread;
}

namespace velano {

class TCanon;

using TConnectEvent = std::function<void(TCanon *Sender, bool Connected)>;
using TNewFileEvent = std::function<void(TCanon *Sender, const std::string &SavedFile)>;
using TNotifyEvent = std::function<void(TCanon *Sender)>;
using TProgressEvent = std::function<void(TCanon *Sender, uint32_t Percent)>;
using TEvfImageUpdatedEvent = std::function<void(const QImage &bmp)>;
using TEvfImageSizedEvent = std::function<void(int &Width, int &Height)>;
using TShotDoneEvent = std::function<void(eds::EdsError Status)>;
using TConnectDoneEvent = std::function<void(bool Connected)>;

// One line of GetIsoList / GetTvList: the table's name and its row.
struct TPropListItem {
    std::string Name;
    const TPropList *Row;
};

inline constexpr const char *kNoCameraDetected = "No Camera Detected!";
inline constexpr const char *kDownloadError = "Download error!";

class TCanon : public QObject {
    Q_OBJECT
public:
    // The owner is any QObject of the driver's thread (or none). Initialises the camera
    // layer; does not connect (call ConnectCamera(0)).
    explicit TCanon(QObject *Owner = nullptr);
    ~TCanon() override;

    // ---- Properties ----
    uint32_t AEMode() const { return m_aeMode; }
    uint32_t Av() const { return m_av; }
    uint32_t Tv() const { return m_tv; }
    uint32_t Iso() const { return m_iso; }
    uint32_t WB() const { return m_wb; }
    uint32_t BatteryLevel() const { return m_batteryLevel; }
    uint32_t JpegQuality() const { return m_jpegQuality; }

    bool AutoSave() const { return m_autoSave; }
    void SetAutoSave(bool Value) { m_autoSave = Value; }
    bool IsConnect() const { return m_isConnect; }
    // Stores and fires OnConnect, also when the value does not change.
    void SetIsConnect(bool Value);

    // The download folder, always ending with "/".
    const std::string &FilePath() const { return m_filePath; }
    // Only an existing folder is taken; anything else leaves the folder as it was.
    void SetFilePath(const std::string &Value);
    const std::string &FileName() const { return m_fileName; }
    // A prefix for numbered names, or (with a point in it) the complete name of the next
    // download inside FilePath, used as it is.
    void SetFileName(const std::string &Value);
    // The last downloaded file, or "Download error!".
    const std::string &NewFile() const { return m_newFile; }
    void SetNewFile(const std::string &Value);
    TFileNameProc &FileNameProc() { return *m_fileNameProc; }

    int CameraCount();
    std::string CameraName() const;
    eds::EdsError LastError() const { return m_lastError; }
    // The last values ReadProperty read.
    uint32_t LastIntValue() const { return m_lastInt; }
    const std::string &LastStringValue() const { return m_lastString; }

    // ---- Events (run on the driver's thread) ----
    TConnectEvent OnConnect;
    TNewFileEvent OnNewFile;
    TNotifyEvent OnChangeParams;
    TProgressEvent OnProgress;
    TNotifyEvent OnAfterDownload;
    TEvfImageUpdatedEvent OnImageUpdated;
    TEvfImageSizedEvent OnImageSize;

    // ---- Connection ----
    // Finds the camera, opens its session and points its pictures to the host; waits for
    // the camera (for callers off the UI thread, or that may wait).
    bool ConnectCamera(int Index);
    // The same with the camera's calls on the driver's worker: returns at once, and Done
    // gets the result later on the driver's thread (never once the driver is gone).
    void ConnectCameraAsync(int Index, TConnectDoneEvent Done);
    // The camera connected again without this thread waiting: the session closed and the
    // first camera found and opened anew on the worker; Done as for ConnectCameraAsync.
    void ReconnectAsync(TConnectDoneEvent Done);
    void DisconnectCamera();
    // Disconnects at once; live view off (when asked) and the session closed on the worker.
    void ReleaseAsync(bool LiveViewOff);

    // ---- Shooting ----
    // Lock the camera's controls, fire, unlock; the status of the first failing step. Both
    // wait for the camera to take the command (for callers off the UI thread, or that may
    // wait); the picture arrives later through the download events.
    eds::EdsError TakePicture();
    eds::EdsError PressShutter(); // full press without autofocus, then release
    // The same shot (live view switched off first when asked) as a job on the driver's
    // worker thread: returns at once, and Done gets the status later on the driver's
    // thread, or never when the driver is destroyed first.
    void ShootAsync(bool PressShutterButton, bool LiveViewOff, TShotDoneEvent Done);
    // Runs from the camera's object event when AutoSave is set. A non-empty FileName is
    // not used: names come from FileNameProc.
    eds::EdsError DownloadImage(eds::EdsDirectoryItemRef Item, const std::string &FileName);

    // ---- Live view ----
    void SetLiveView(bool On);
    // Fetches a frame and hands it to OnImageUpdated at the size OnImageSize asks for.
    eds::EdsError GrabLiveViewFrame();
    // The same two on the worker: the switch returns at once; Done gets the frame at the
    // camera's size later on the driver's thread (null when the camera has none), never
    // once the driver is gone.
    void SetLiveViewAsync(bool On);
    void GrabLiveViewFrameAsync(TEvfImageUpdatedEvent Done);
    // While live view is on, it is switched off and on again at this interval, before the
    // cameras end it by themselves after 30 minutes (25 minutes unless set).
    void SetLiveViewRenewal(std::chrono::milliseconds Interval);

    // ---- Between visits ----
    // While connected, the camera is read lightly at this interval (on the worker, after
    // any job before it), which keeps a body from powering itself off (an EOS body also
    // gets its keep-alive) and notices a camera that stopped answering without waiting for
    // the next visit. Zero: off (the default until set).
    void SetKeepAwake(std::chrono::milliseconds Interval);

    // ---- Exposure properties ----
    // 0xFFFF: AE mode, Tv, Av and ISO in that order, stopping at the first failure.
    eds::EdsError ReadPropertyDesc(eds::EdsPropertyID PropertyId);
    eds::EdsPropertyDesc GetPropertyDesc(eds::EdsPropertyID PropertyId);
    eds::EdsError ReadProperty(eds::EdsPropertyID PropertyId);
    std::vector<TPropListItem> GetIsoList();
    std::vector<TPropListItem> GetTvList();
    void GetIsoName(std::string &Name); // unchanged when the camera's ISO is not in the table
    void GetTvName(std::string &Name);
    eds::EdsError SetIsoByName(const std::string &Name); // 0 and nothing done for an unknown name
    eds::EdsError SetTvByName(const std::string &Name);

private:
    struct Found;
    void LogError(const std::string &Step, eds::EdsError Status);
    // The device part of a connection, on any thread; TakeOver adopts it on the driver's.
    static void FindAndOpen(int Index, Found &f);
    static void OpenCameraSession(Found &f);
    static eds::EdsError SaveToHost(eds::EdsCameraRef camera, bool legacy);
    bool TakeOver(Found &f);
    eds::EdsError InstallEventHandlers();
    void RemoveEventHandlers();
    void connectOnWorker(int Index, bool closeFirst, TConnectDoneEvent Done);
    void PollCameras();
    void pollCounted(int count);
    void keepLiveView(bool On);
    void renewLiveView();
    void keepAwake();
    eds::EdsPropertyDesc *descSlot(eds::EdsPropertyID id);
    uint32_t *valueSlot(eds::EdsPropertyID id);
    std::vector<TPropListItem> listFor(eds::EdsPropertyID id, std::span<const TPropList> table);

    static TCanon *driverOf(eds::EdsVoid *context) { return static_cast<TCanon *>(context); }
    static eds::EdsError handlePropertyEvent(eds::EdsPropertyEvent event, eds::EdsPropertyID property,
                                             eds::EdsUInt32 param, eds::EdsVoid *context);
    static eds::EdsError handleObjectEvent(eds::EdsObjectEvent event, eds::EdsBaseRef object, eds::EdsVoid *context);
    static eds::EdsError handleStateEvent(eds::EdsStateEvent event, eds::EdsUInt32 data, eds::EdsVoid *context);
    static eds::EdsError handleProgress(eds::EdsUInt32 percent, eds::EdsVoid *context, eds::EdsBool *cancel);

    uint32_t m_aeMode = 0, m_av = 0, m_tv = 0, m_iso = 0, m_wb = 0, m_batteryLevel = 0, m_jpegQuality = 0;
    bool m_autoSave = true;
    bool m_isConnect = false;
    std::string m_filePath;
    std::string m_fileName;
    std::string m_newFile;
    std::unique_ptr<TFileNameProc> m_fileNameProc;

    eds::EdsCameraRef m_camera = nullptr;
    eds::EdsDeviceInfo m_deviceInfo;
    bool m_legacy = false;
    bool m_sdkInitialised = false;
    QTimer *m_pollTimer = nullptr;
    bool m_pollCounting = false; // the poll's count runs on the worker
    static constexpr std::chrono::minutes kLiveViewRenewal{25};
    QTimer *m_liveViewRenewal = nullptr; // runs while live view is on
    QTimer *m_keepAwake = nullptr;       // runs while an interval is set
    int m_lastCameraCount = 0;           // cameras present at the last poll or connection
    static constexpr int kMaxRetryTicks = 8;
    int m_retryGap = 1;        // poll ticks between tries at a camera present but not connected
    int m_retryTicks = 1;      // ticks left before the next such try
    int m_connectsPending = 0; // ConnectCameraAsync calls not yet reported
    eds::EdsError m_lastError = 0;
    eds::EdsPropertyDesc m_aeModeDesc, m_tvDesc, m_avDesc, m_isoDesc, m_batteryDesc, m_jpegQualityDesc, m_wbDesc;
    uint32_t m_lastInt = 0;
    std::string m_lastString;
    QImage m_liveViewBitmap;
    std::unique_ptr<eds::detail::DeviceThread> m_worker; // the shots' device calls, one at a time
};

// What the driver remembers for the whole process: the last download folder set and the
// last NewFile value.
std::string canonFilePath();
std::string canonNewFile();

} // namespace velano
