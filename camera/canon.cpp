/*
 * Wraps the camera SDK for one Canon body: connection, shooting, live view, downloads to a host
 * folder, and exposure properties. Calls that wait on the camera run as jobs on m_worker. Their
 * results come back to the object's thread through queued QMetaObject::invokeMethod calls. Each
 * job holds its own retained camera reference in a RefGuard, so a reconnect that replaces m_camera
 * does not free the handle mid-call. A one-second poll counts cameras on the worker and reconnects
 * when the count changes, when a counted camera stays unconnected (with growing gaps), or when a
 * connected camera has vanished. Camera events reach handlers that get this object as context;
 * downloads the camera requests are written under names from TFileNameProc and announced through
 * SetNewFile. The last folder and last new file are also kept unit-wide under g_unitMutex.
 */
#include "canon.h"

#include "eds/device_thread.h"

#include "log.h"
#include "paths.h"

#include <QByteArray>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace velano {

using namespace velano::eds;
namespace fs = std::filesystem;

namespace {

// Guards the two unit-wide strings below, which canonFilePath and canonNewFile read from any
// thread.
std::mutex g_unitMutex;
std::string g_filePath; // the last download folder set on any driver
std::string g_newFile;  // the last NewFile of any driver

// Releases a reference when the scope ends.
class RefGuard {
public:
    // Takes over one reference and releases it once, at scope end. Copying is deleted so the
    // release can never run twice; jobs share a guard through shared_ptr instead.
    explicit RefGuard(EdsBaseRef ref = nullptr) : m_ref(ref) {}
    ~RefGuard()
    {
        if (m_ref)
            EdsRelease(m_ref);
    }
    RefGuard(const RefGuard &) = delete;
    RefGuard &operator=(const RefGuard &) = delete;
    // Lets an SDK call write a newly created reference straight into the guard.
    EdsBaseRef *out() { return &m_ref; }
    EdsBaseRef get() const { return m_ref; }

private:
    EdsBaseRef m_ref;
};

} // namespace

std::string canonFilePath()
{
    std::lock_guard lock(g_unitMutex);
    return g_filePath;
}

std::string canonNewFile()
{
    std::lock_guard lock(g_unitMutex);
    return g_newFile;
}

// ---- Creation and destruction ----

TCanon::TCanon(QObject *Owner) : QObject(Owner)
{
    // The result is remembered so the destructor terminates, and closes sessions, only when
    // initialisation succeeded; construction goes on either way.
    m_sdkInitialised = EdsInitializeSDK() == EDS_ERR_OK;
    m_isConnect = false;
    m_filePath = programFolder();
    m_newFile.clear();
    m_fileName = "CANON_";
    // With autoSave on, handleObjectEvent downloads every picture the camera offers.
    m_autoSave = true;
    m_lastCameraCount = 0;
    m_fileNameProc = std::make_unique<TFileNameProc>();
    // Downloads land in the folder FilePath names until the host picks another one.
    m_fileNameProc->SetFilePath(m_filePath);
    // The worker exists before the poll timer starts, because each tick posts a job to it.
    m_worker = std::make_unique<eds::detail::DeviceThread>();
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(1000);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { PollCameras(); });
    m_pollTimer->start();
    m_liveViewRenewal = new QTimer(this);
    // The renewal timer only runs while keepLiveView(true) holds it on.
    m_liveViewRenewal->setInterval(kLiveViewRenewal);
    connect(m_liveViewRenewal, &QTimer::timeout, this, [this] { renewLiveView(); });
    // The keep-awake timer stays idle until SetKeepAwake gives it a positive interval.
    m_keepAwake = new QTimer(this);
    connect(m_keepAwake, &QTimer::timeout, this, [this] { keepAwake(); });
    m_lastError = 0;
}

TCanon::~TCanon()
{
    // First: a job in progress finishes, the ones not started are dropped, none runs later.
    m_worker.reset();
    m_pollTimer->stop();
    // Events the camera raises from now on find no handler that points here.
    RemoveEventHandlers();
    // A session is closed only if it was reported open; the reference is released in any case.
    if (m_sdkInitialised && m_isConnect && m_camera)
        EdsCloseSession(m_camera);
    if (m_camera)
        EdsRelease(m_camera);
    m_camera = nullptr;
    if (m_sdkInitialised)
        EdsTerminateSDK();
}

// ---- Property writers ----

void TCanon::SetIsConnect(bool Value)
{
    // OnConnect fires on every call, even when the value has not changed.
    m_isConnect = Value;
    if (OnConnect)
        OnConnect(this, Value);
}

void TCanon::SetFilePath(const std::string &Value)
{
    std::error_code ec;
    // An empty or non-existent folder is ignored, and the error_code overload keeps the check from
    // throwing. "C:/shots" is stored as "C:/shots/".
    if (Value.empty() || !fs::is_directory(Value, ec))
        return;
    m_filePath = Value.back() == '/' ? Value : Value + "/";
    {
        std::lock_guard lock(g_unitMutex);
        g_filePath = m_filePath;
    }
    m_fileNameProc->SetFilePath(m_filePath);
}

void TCanon::SetFileName(const std::string &Value)
{
    m_fileName = Value;
    m_fileNameProc->SetPrefix(Value);
    // The prefix is used only when non-empty, and the counter starts again at 1 for each new name.
    m_fileNameProc->SetlPrefix(!Value.empty());
    m_fileNameProc->SetStartCounter(1);
    // A name containing '.' switches the name processor to overwrite mode; the booth relies on
    // this to land a download on an exact file name.
    m_fileNameProc->SetOverwrite(Value.find('.') != std::string::npos);
}

void TCanon::SetNewFile(const std::string &Value)
{
    // Stored both per driver and unit-wide, then handed to OnNewFile.
    m_newFile = Value;
    {
        std::lock_guard lock(g_unitMutex);
        g_newFile = Value;
    }
    if (OnNewFile)
        OnNewFile(this, Value);
}

// ---- Device calls that touch nothing of the driver (any thread) ----

namespace {

// Lock, shutter, unlock on one camera; touches nothing of the driver, so it runs on any thread.
EdsError shootWith(EdsCameraRef camera, bool legacy, EdsCameraCommand command)
{
    // With no camera, nothing is sent and success is returned.
    if (!camera)
        return EDS_ERR_OK;
    EdsError status = EDS_ERR_OK;
    EdsError failure = EDS_ERR_OK;
    try {
        // Legacy bodies get no UI lock before the shutter, but the unlock below is still sent.
        if (!legacy)
            status = EdsSendStatusCommand(camera, kEdsCameraStatusCommand_UILock, 0);
        failure = status;
        if (status == EDS_ERR_OK) {
            if (command == kEdsCameraCommand_TakePicture) {
                status = EdsSendCommand(camera, kEdsCameraCommand_TakePicture, 0);
            } else {
                // The press is a full, non-AF press, released 2 ms later, and only if the press
                // itself succeeded.
                status = EdsSendCommand(camera, kEdsCameraCommand_PressShutterButton,
                                        kEdsCameraCommand_ShutterButton_Completely_NonAF);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (status == EDS_ERR_OK)
                    status = EdsSendCommand(camera, kEdsCameraCommand_PressShutterButton,
                                            kEdsCameraCommand_ShutterButton_OFF);
            }
            failure = status;
        }
        // The unlock is sent even after a failed lock or shutter. Lock OK, shutter error E, unlock
        // OK returns E; all OK except the unlock returns the unlock's error.
        status = EdsSendStatusCommand(camera, kEdsCameraStatusCommand_UIUnLock, 0);
    } catch (...) {
    }
    // A failed lock or shutter is what the caller needs to hear, not the unlock after it.
    return failure != EDS_ERR_OK ? failure : status;
}

// Whether the camera sends its live view to the host; any thread.
void switchLiveView(EdsCameraRef camera, bool on)
{
    EdsUInt32 device = 0;
    // Only the PC bit of the output-device mask changes, so other outputs keep their state; the
    // read's status is ignored, so a failed read starts from 0.
    EdsGetPropertyData(camera, kEdsPropID_Evf_OutputDevice, 0, sizeof device, &device);
    if (on)
        device |= kEdsEvfOutputDevice_PC;
    else
        device &= ~kEdsEvfOutputDevice_PC;
    EdsSetPropertyData(camera, kEdsPropID_Evf_OutputDevice, 0, sizeof device, &device);
}

} // namespace

// ---- Log ----

namespace {

void logCameraError(const std::string &Step, EdsError Status)
{
    // Success is never logged.
    if (Status == EDS_ERR_OK)
        return;
    addtolog("Cannon err:" + Step + ",  " + std::to_string(Status));
}

} // namespace

void TCanon::LogError(const std::string &Step, EdsError Status)
{
    // The status is stored even when it is success, so LastError reflects the latest step.
    m_lastError = Status;
    logCameraError(Step, Status);
}

// ---- Connection ----

namespace {

// The cameras present; any thread. last gets the status of the last call.
int countCameras(EdsError &last)
{
    // The list reference is released when the function returns, on every path.
    RefGuard list;
    EdsError status = EdsGetCameraList(list.out());
    // last always ends up holding the status of the final call made, so a failed list read reports
    // that error with count 0.
    logCameraError("EdsGetCameraList", last = status);
    if (status != EDS_ERR_OK)
        return 0;
    EdsUInt32 count = 0;
    status = EdsGetChildCount(list.get(), &count);
    logCameraError("EdsGetChildCount", last = status);
    return status == EDS_ERR_OK ? static_cast<int>(count) : 0;
}

} // namespace

int TCanon::CameraCount()
{
    EdsError last = EDS_ERR_OK;
    // Counts synchronously on the calling thread, unlike the poll, which counts on the worker.
    const int count = countCameras(last);
    m_lastError = last;
    return count;
}

std::string TCanon::CameraName() const
{
    // The description comes from the device info taken at the last successful takeover.
    if (!m_isConnect)
        return kNoCameraDetected;
    return m_deviceInfo.szDeviceDescription;
}

// What the device part of a connection found. Made on any thread: it touches nothing of
// the driver, and the driver takes it over on its own thread.
struct TCanon::Found {
    // The stage records how far FindAndOpen got, and TakeOver branches on it: NoList leaves the
    // connection state alone, NoCamera reports it lost, and NoReference or Opened go on to take
    // the reference.
    enum Stage { NoList, NoCamera, NoReference, Opened } stage = NoList;
    int count = -1;                // cameras present (-1: the list could not be read)
    // The destructor releases the camera if TakeOver never exchanged it out, so a connection that
    // is abandoned leaks nothing.
    EdsCameraRef camera = nullptr; // retained until the driver takes it
    EdsDeviceInfo info;
    bool legacy = false;
    bool sessionOpen = false;
    EdsError lastError = EDS_ERR_OK; // of the last call logged, as LastError reports it

    Found() = default;
    Found(const Found &) = delete;
    Found &operator=(const Found &) = delete;
    ~Found()
    {
        if (camera)
            EdsRelease(camera);
    }
    void log(const std::string &step, EdsError status)
    {
        lastError = status;
        logCameraError(step, status);
    }
};

void TCanon::FindAndOpen(int Index, Found &f)
{
    RefGuard list;
    EdsError status = EdsGetCameraList(list.out());
    f.log("EdsGetCameraList", status);
    if (status != EDS_ERR_OK)
        return;
    EdsUInt32 count = 0;
    status = EdsGetChildCount(list.get(), &count);
    f.log("EdsGetChildCount", status);
    // If the child count fails, count stays 0 and the stage becomes NoCamera.
    f.count = static_cast<int>(count);
    if (count == 0) {
        f.stage = Found::NoCamera;
        return;
    }
    f.stage = Found::NoReference;
    // Index is not checked against count; an index with no camera leaves the reference null and
    // the stage at NoReference.
    EdsGetChildAtIndex(list.get(), Index, &f.camera);
    if (!f.camera)
        return;
    f.stage = Found::Opened;
    status = EdsGetDeviceInfo(f.camera, &f.info);
    f.log("EdsGetDeviceInfo", status);
    // The legacy flag changes only when the device info is read; otherwise the value the caller
    // preset is kept.
    if (status == EDS_ERR_OK)
        f.legacy = f.info.deviceSubType == 0;
    OpenCameraSession(f);
}

void TCanon::OpenCameraSession(Found &f)
{
    EdsError status = EdsOpenSession(f.camera);
    f.log("EdsOpenSession", status);
    // A failed session open is recorded but does not stop the takeover; TakeOver copies it into
    // m_isConnect.
    f.sessionOpen = status == EDS_ERR_OK;
    const EdsUInt32 host = kEdsSaveTo_Host;
    // Legacy bodies only get save-to-host, here without a lock; newer bodies also get the lock,
    // capacity and unlock below.
    if (f.legacy) {
        if (status != EDS_ERR_OK)
            return;
        status = EdsSetPropertyData(f.camera, kEdsPropID_SaveTo, 0, sizeof host, &host);
        f.log("EdsSetPropertyData", status);
        return;
    }
    if (status == EDS_ERR_OK) {
        status = EdsSetPropertyData(f.camera, kEdsPropID_SaveTo, 0, sizeof host, &host);
        f.log("EdsSetPropertyData", status);
    }
    if (status == EDS_ERR_OK)
        status = EdsSendStatusCommand(f.camera, kEdsCameraStatusCommand_UILock, 0);
    if (status != EDS_ERR_OK)
        return;
    EdsCapacity capacity;
    capacity.numberOfFreeClusters = 0x7FFFFFFF;
    capacity.bytesPerSector = 0x1000;
    capacity.reset = 1;
    // The capacity is sent only after session, save-to and lock have all succeeded, and its result
    // and the unlock's are not checked.
    EdsSetCapacity(f.camera, capacity);
    EdsSendStatusCommand(f.camera, kEdsCameraStatusCommand_UIUnLock, 0);
}

bool TCanon::TakeOver(Found &f)
{
    // Runs on the driver's thread, so the worker's error and count are copied into driver state
    // only here.
    m_lastError = f.lastError;
    // Whoever connected, the poll compares the next count with this one: a connection just
    // made is not made again on the poll's next tick.
    if (f.count >= 0)
        m_lastCameraCount = f.count;
    if (f.stage == Found::NoList)
        return false;
    if (f.stage == Found::NoCamera) {
        SetIsConnect(false);
        return false;
    }
    // The reference of an earlier connection is given back, so a re-plugged body is not
    // held twice, and its events no longer come here.
    RemoveEventHandlers();
    if (m_camera)
        EdsRelease(m_camera);
    // exchange leaves Found with no reference, so its destructor does not release the camera now
    // owned by m_camera.
    m_camera = std::exchange(f.camera, nullptr);
    if (!m_camera)
        return false;
    m_deviceInfo = f.info;
    m_legacy = f.legacy;
    // m_isConnect is set without firing OnConnect; callers fire SetIsConnect(true) once
    // save-to-host has been sent.
    m_isConnect = f.sessionOpen;
    // Events reach the thread that installs their handlers: the driver's.
    InstallEventHandlers();
    return true;
}

bool TCanon::ConnectCamera(int Index)
{
    try {
        Found found;
        // Presetting the flag means a device-info failure keeps the previous body's kind.
        found.legacy = m_legacy; // kept when the camera's kind cannot be read
        FindAndOpen(Index, found);
        if (!TakeOver(found))
            return false;
        SaveToHost(m_camera, m_legacy);
        SetIsConnect(true);
        return true;
    } catch (...) {
        SetIsConnect(false);
        return false;
    }
}

void TCanon::ConnectCameraAsync(int Index, TConnectDoneEvent Done)
{
    connectOnWorker(Index, false, std::move(Done));
}

void TCanon::ReconnectAsync(TConnectDoneEvent Done)
{
    connectOnWorker(0, true, std::move(Done));
}

void TCanon::connectOnWorker(int Index, bool closeFirst, TConnectDoneEvent Done)
{
    // While this counter is above zero, the poll neither counts nor reconnects; finish lowers it
    // again on every outcome.
    ++m_connectsPending;
    // The session to close before connecting again, held by the job.
    if (closeFirst && m_isConnect && m_camera)
        EdsRetain(m_camera);
    else
        closeFirst = false;
    auto previous = std::make_shared<RefGuard>(closeFirst ? m_camera : nullptr);
    // Shared by the worker job and the reply, so Found, with any retained camera, lives until both
    // are done.
    auto found = std::make_shared<Found>();
    found->legacy = m_legacy;
    auto finish = [this, Done = std::move(Done)](bool connected) {
        --m_connectsPending;
        if (Done)
            Done(connected);
    };
    // Two trips to the worker: the handlers must be installed on this thread between
    // opening the session and pointing the pictures to the host, whose change they report.
    m_worker->post([this, Index, found, finish, previous] {
        bool failed = false;
        try {
            // Closing the old session on the worker keeps the driver's thread from waiting on a
            // camera that has stopped answering.
            if (previous->get())
                EdsCloseSession(previous->get());
            FindAndOpen(Index, *found);
        } catch (...) {
            failed = true;
        }
        QMetaObject::invokeMethod(
            this,
            [this, found, finish, failed] {
                // reached means the worker part did not throw; taken means TakeOver accepted a
                // camera. If the worker threw, the connection is reported lost; with NoCamera,
                // TakeOver has already reported it; with NoList, the state is left unchanged.
                // Every failure then reports false.
                bool reached = !failed, taken = false;
                try {
                    taken = reached && TakeOver(*found);
                } catch (...) {
                    reached = false;
                }
                if (!reached)
                    SetIsConnect(false);
                if (!taken)
                    return finish(false);
                // The second trip retains the camera again, because the job may outlive a later
                // takeover that replaces m_camera.
                EdsRetain(m_camera);
                auto camera = std::make_shared<RefGuard>(m_camera);
                m_worker->post([this, camera, legacy = m_legacy, finish] {
                    SaveToHost(camera->get(), legacy);
                    QMetaObject::invokeMethod(
                        this,
                        [this, finish] {
                            // Connection success is reported after save-to-host has run; its
                            // status does not change the outcome.
                            SetIsConnect(true);
                            finish(true);
                        },
                        Qt::QueuedConnection);
                });
            },
            Qt::QueuedConnection);
    });
}

void TCanon::DisconnectCamera()
{
    // Synchronous close on the calling thread; the camera reference itself is kept.
    if (m_isConnect && m_camera)
        EdsCloseSession(m_camera);
    SetIsConnect(false);
}

void TCanon::ReleaseAsync(bool LiveViewOff)
{
    // Renewal stops first, so it cannot switch live view back on while the release job is queued.
    keepLiveView(false);
    if (m_isConnect && m_camera) {
        EdsRetain(m_camera);
        auto camera = std::make_shared<RefGuard>(m_camera);
        m_worker->post([camera, LiveViewOff] {
            if (LiveViewOff)
                switchLiveView(camera->get(), false);
            EdsCloseSession(camera->get());
        });
    }
    // Reported lost at once, before the worker has closed the session; m_camera keeps its
    // reference.
    SetIsConnect(false);
}

EdsError TCanon::InstallEventHandlers()
{
    if (!m_camera)
        return EDS_ERR_OK;
    // Each handler gets this object as context; installation stops at the first failure, and the
    // handlers after it stay uninstalled.
    EdsError status = EdsSetPropertyEventHandler(m_camera, kEdsPropertyEvent_All, handlePropertyEvent, this);
    if (status == EDS_ERR_OK)
        status = EdsSetObjectEventHandler(m_camera, kEdsObjectEvent_All, handleObjectEvent, this);
    if (status == EDS_ERR_OK)
        status = EdsSetCameraStateEventHandler(m_camera, kEdsStateEvent_All, handleStateEvent, this);
    if (status == EDS_ERR_OK)
        status = EdsSetProgressCallback(m_camera, handleProgress, kEdsProgressOption_Periodically, this);
    return status;
}

void TCanon::RemoveEventHandlers()
{
    if (!m_camera)
        return;
    // The statuses are ignored: removal is best effort before a release or a takeover.
    EdsSetPropertyEventHandler(m_camera, kEdsPropertyEvent_All, nullptr, nullptr);
    EdsSetObjectEventHandler(m_camera, kEdsObjectEvent_All, nullptr, nullptr);
    EdsSetCameraStateEventHandler(m_camera, kEdsStateEvent_All, nullptr, nullptr);
    EdsSetProgressCallback(m_camera, nullptr, kEdsProgressOption_NoReport, nullptr);
}

EdsError TCanon::SaveToHost(EdsCameraRef camera, bool legacy)
{
    if (!camera)
        return EDS_ERR_OK;
    EdsError status = EDS_ERR_OK;
    bool locked = false;
    // Only legacy bodies lock the UI around the save-to change; newer ones got their lock when the
    // session opened.
    if (legacy) {
        status = EdsSendStatusCommand(camera, kEdsCameraStatusCommand_UILock, 0);
        locked = status == EDS_ERR_OK;
    }
    if (status == EDS_ERR_OK) {
        const EdsUInt32 host = kEdsSaveTo_Host;
        status = EdsSetPropertyData(camera, kEdsPropID_SaveTo, 0, sizeof host, &host);
    }
    if (status == EDS_ERR_OK && locked)
        return EdsSendStatusCommand(camera, kEdsCameraStatusCommand_UIUnLock, 0);
    return status;
}

void TCanon::PollCameras()
{
    // A connection under way reports for itself; the count is looked at again after it.
    // The count itself asks the camera layer, so it runs on the worker.
    if (m_connectsPending > 0 || m_pollCounting)
        return;
    // With a tick every second, this flag keeps a slow worker from collecting a queue of count
    // jobs.
    m_pollCounting = true;
    m_worker->post([this] {
        EdsError last = EDS_ERR_OK;
        const int count = countCameras(last);
        QMetaObject::invokeMethod(
            this,
            [this, count, last] {
                m_pollCounting = false;
                m_lastError = last;
                pollCounted(count);
            },
            Qt::QueuedConnection);
    });
}

void TCanon::pollCounted(int count)
{
    // Checked again because a connection may have started while the count ran on the worker.
    if (m_connectsPending > 0)
        return;
    // A camera still there but not connected (it stopped answering, or its connection
    // dropped) is tried again without a restart: after a tick, then less often, at most
    // every kMaxRetryTicks, so that a camera held by another program does not fill the log.
    const bool retry = count == m_lastCameraCount && count > 0 && !m_isConnect && --m_retryTicks <= 0;
    // Connected to a camera that is no longer there (it went before the poll first counted).
    const bool gone = count == 0 && m_isConnect;
    if (count == m_lastCameraCount && !retry && !gone)
        return;
    // A count that differs from the last one, a due retry, or a vanished camera all start a
    // connection to index 0; TakeOver records the new count, so the next tick compares against it.
    ConnectCameraAsync(0, [this](bool connected) {
        SetIsConnect(connected);
        m_retryGap = connected ? 1 : std::min(m_retryGap * 2, kMaxRetryTicks);
        m_retryTicks = m_retryGap;
    });
}

// ---- Shooting ----

EdsError TCanon::TakePicture()
{
    // Synchronous on the calling thread with the current m_camera.
    return shootWith(m_camera, m_legacy, kEdsCameraCommand_TakePicture);
}

EdsError TCanon::PressShutter()
{
    return shootWith(m_camera, m_legacy, kEdsCameraCommand_PressShutterButton);
}

void TCanon::ShootAsync(bool PressShutterButton, bool LiveViewOff, TShotDoneEvent Done)
{
    // The job holds its own reference: a reconnect may replace m_camera meanwhile.
    if (m_camera)
        EdsRetain(m_camera);
    auto camera = std::make_shared<RefGuard>(m_camera);
    const bool legacy = m_legacy;
    const EdsCameraCommand command =
        PressShutterButton ? kEdsCameraCommand_PressShutterButton : kEdsCameraCommand_TakePicture;
    // Renewal stops on this thread first, so it cannot turn live view back on between the worker
    // switching it off and the shutter.
    if (LiveViewOff)
        keepLiveView(false);
    // The worker stops before the driver goes away, so the job may post to it; a posted
    // report still pending then is dropped with the driver.
    m_worker->post([this, camera, legacy, command, LiveViewOff, Done = std::move(Done)] {
        if (LiveViewOff && camera->get())
            switchLiveView(camera->get(), false);
        const EdsError status = shootWith(camera->get(), legacy, command);
        // The status is handed to Done on the driver's thread, even when there was no camera and
        // nothing was sent.
        QMetaObject::invokeMethod(
            this, [Done, status] { Done(status); }, Qt::QueuedConnection);
    });
}

// Called from handleObjectEvent on the driver's thread; it owns Item and releases it on every path
// that does not throw.
EdsError TCanon::DownloadImage(EdsDirectoryItemRef Item, const std::string &)
{
    EdsDirectoryItemInfo info;
    EdsError status = EdsGetDirectoryItemInfo(Item, &info);
    LogError("EdsGetDirectoryItemInf", status);
    if (status != EDS_ERR_OK) {
        EdsRelease(Item);
        return status;
    }
    // The extension comes from the camera's own file name, so the name processor builds the full
    // target path around it.
    m_fileNameProc->SetExtension(cameraFileExtension(info.szFileName));
    const std::string name = m_fileNameProc->FileName();
    // The name is announced before the transfer and again after it completes, so OnNewFile fires
    // twice on success; on failure the second announcement is kDownloadError.
    SetNewFile(name);
    try {
        EdsStreamRef stream = nullptr;
        status =
            EdsCreateFileStream(name.c_str(), kEdsFileCreateDisposition_CreateAlways, kEdsAccess_ReadWrite, &stream);
        LogError("EdsCreateFileStream", status);
        {
            // The stream is released at the end of this block, before EdsDownloadComplete runs.
            RefGuard streamGuard(stream); // released also when the download throws
            if (status == EDS_ERR_OK)
                status = EdsSetProgressCallback(stream, handleProgress, kEdsProgressOption_Periodically, this);
            if (status == EDS_ERR_OK)
                status = EdsDownload(Item, info.size, stream);
        }
        if (status != EDS_ERR_OK) {
            SetNewFile(kDownloadError);
        } else {
            status = EdsDownloadComplete(Item);
            SetNewFile(name);
        }
        EdsRelease(Item);
        if (OnAfterDownload)
            OnAfterDownload(this);
    } catch (const std::exception &error) {
        addtolog("#Exeption GetImageData : " + std::to_string(status) + ", " + error.what());
    }
    return status;
}

// ---- Live view ----

void TCanon::SetLiveView(bool On)
{
    // Synchronous on the calling thread; renewal follows the requested state.
    switchLiveView(m_camera, On);
    keepLiveView(On);
}

void TCanon::SetLiveViewAsync(bool On)
{
    if (m_camera)
        EdsRetain(m_camera);
    auto camera = std::make_shared<RefGuard>(m_camera);
    // Only the switch goes to the worker; the renewal timer changes here at once.
    m_worker->post([camera, On] { switchLiveView(camera->get(), On); });
    keepLiveView(On);
}

void TCanon::SetLiveViewRenewal(std::chrono::milliseconds Interval)
{
    // Takes effect on the next start, or at once if the timer is running, since setInterval
    // restarts an active QTimer.
    m_liveViewRenewal->setInterval(Interval);
}

void TCanon::SetKeepAwake(std::chrono::milliseconds Interval)
{
    // Zero or a negative interval stops the keep-awake timer; any positive one restarts it.
    if (Interval.count() <= 0) {
        m_keepAwake->stop();
        return;
    }
    m_keepAwake->start(Interval);
}

void TCanon::keepAwake()
{
    if (!m_isConnect || !m_camera)
        return;
    EdsRetain(m_camera);
    auto camera = std::make_shared<RefGuard>(m_camera);
    // A lost camera answers with its shut-down event, and the poll takes it from there.
    m_worker->post([camera] {
        EdsUInt32 level = 0;
        EdsGetPropertyData(camera->get(), kEdsPropID_BatteryLevel, 0, sizeof level, &level);
    });
}

void TCanon::keepLiveView(bool On)
{
    // Only the renewal timer changes here; the camera's output device is left as it is.
    if (On)
        m_liveViewRenewal->start();
    else
        m_liveViewRenewal->stop();
}

void TCanon::renewLiveView()
{
    // Switched off and on again on the worker, the camera's own live-view time starts over.
    if (m_camera)
        EdsRetain(m_camera);
    auto camera = std::make_shared<RefGuard>(m_camera);
    m_worker->post([camera] {
        switchLiveView(camera->get(), false);
        switchLiveView(camera->get(), true);
    });
}

namespace {

// The camera's live-view picture as JPEG bytes; downloaded says whether the camera had
// one. Touches nothing of the driver, so it runs on any thread.
EdsError fetchLiveViewJpeg(EdsCameraRef camera, QByteArray &jpeg, bool &downloaded,
                           const std::function<void(const std::string &, EdsError)> &log)
{
    downloaded = false;
    RefGuard stream;
    // A growable memory stream receives the live-view image, and both references are released on
    // every return.
    EdsError status = EdsCreateMemoryStream(0, stream.out());
    log("EdsCreateMemoryStream", status);
    RefGuard image;
    if (status == EDS_ERR_OK)
        status = EdsCreateEvfImageRef(stream.get(), image.out());
    if (status == EDS_ERR_OK)
        status = EdsDownloadEvfImage(camera, image.get());
    if (status != EDS_ERR_OK)
        return status;
    // downloaded becomes true once the transfer succeeds, even if reading the pointer or length
    // fails later; the returned status is that of the length query.
    downloaded = true;
    EdsVoid *pointer = nullptr;
    status = EdsGetPointer(stream.get(), &pointer);
    log("EdsGetPointer", status);
    EdsUInt64 length = 0;
    status = EdsGetLength(stream.get(), &length);
    log("EdsGetLength", status);
    jpeg = QByteArray(static_cast<const char *>(pointer), static_cast<qsizetype>(length));
    return status;
}

QImage decodeLiveViewJpeg(const QByteArray &bytes)
{
    QImage jpeg;
    if (!jpeg.loadFromData(bytes, "JPG"))
        throw std::runtime_error("the live-view frame is not a JPEG image");
    return jpeg;
}

void logLiveViewFailure(const std::exception &error)
{
    addtolog(std::string("#Exeption GetImageData : 999, ") + error.what());
}

} // namespace

EdsError TCanon::GrabLiveViewFrame()
{
    EdsError status = EDS_ERR_OK;
    try {
        QByteArray bytes;
        bool downloaded = false;
        // The synchronous form logs through LogError, so m_lastError is updated; the async form
        // passes logCameraError, which touches no driver state from the worker.
        status = fetchLiveViewJpeg(m_camera, bytes, downloaded,
                                   [this](const std::string &step, EdsError s) { LogError(step, s); });
        // Nothing is decoded when no image handler is set.
        if (downloaded && OnImageUpdated) {
            const QImage jpeg = decodeLiveViewJpeg(bytes);
            int width = jpeg.width();
            int height = jpeg.height();
            if (OnImageSize)
                OnImageSize(width, height);
            // Width and height are clamped to at least 1 after the size handler runs. If the width
            // no longer matches the decoded width, for example an empty image of width 0 becoming
            // 1, the frame is scaled, ignoring aspect ratio; otherwise it is converted and copied.
            width = std::max(width, 1);
            height = std::max(height, 1);
            if (width == jpeg.width())
                m_liveViewBitmap = jpeg.convertToFormat(QImage::Format_RGB888).copy(0, 0, width, height);
            else
                m_liveViewBitmap = jpeg.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                       .convertToFormat(QImage::Format_RGB888);
            OnImageUpdated(m_liveViewBitmap);
        }
    } catch (const std::exception &error) {
        // A decode failure is returned as 999 and logged.
        status = 999;
        logLiveViewFailure(error);
    }
    return status;
}

void TCanon::GrabLiveViewFrameAsync(TEvfImageUpdatedEvent Done)
{
    if (m_camera)
        EdsRetain(m_camera);
    auto camera = std::make_shared<RefGuard>(m_camera);
    // On any failure the frame stays a null QImage, and Done still runs on the driver's thread.
    m_worker->post([this, camera, Done = std::move(Done)] {
        QImage frame;
        try {
            QByteArray bytes;
            bool downloaded = false;
            fetchLiveViewJpeg(camera->get(), bytes, downloaded, logCameraError);
            if (downloaded)
                frame = decodeLiveViewJpeg(bytes).convertToFormat(QImage::Format_RGB888);
        } catch (const std::exception &error) {
            logLiveViewFailure(error);
        }
        QMetaObject::invokeMethod(
            this, [Done, frame] { Done(frame); }, Qt::QueuedConnection);
    });
}

// ---- Exposure properties ----

EdsPropertyDesc *TCanon::descSlot(EdsPropertyID id)
{
    // Only these seven ids have cached descriptions; for any other id, reads return a status but
    // cache nothing.
    switch (id) {
    case kEdsPropID_AEMode:
        return &m_aeModeDesc;
    case kEdsPropID_Tv:
        return &m_tvDesc;
    case kEdsPropID_Av:
        return &m_avDesc;
    case kEdsPropID_ISOSpeed:
        return &m_isoDesc;
    case kEdsPropID_BatteryLevel:
        return &m_batteryDesc;
    case kEdsPropID_JpegQuality:
        return &m_jpegQualityDesc;
    case kEdsPropID_WhiteBalance:
        return &m_wbDesc;
    default:
        return nullptr;
    }
}

// The same mapping for cached values: other ids update only m_lastInt.
uint32_t *TCanon::valueSlot(EdsPropertyID id)
{
    switch (id) {
    case kEdsPropID_BatteryLevel:
        return &m_batteryLevel;
    case kEdsPropID_JpegQuality:
        return &m_jpegQuality;
    case kEdsPropID_WhiteBalance:
        return &m_wb;
    case kEdsPropID_AEMode:
        return &m_aeMode;
    case kEdsPropID_ISOSpeed:
        return &m_iso;
    case kEdsPropID_Av:
        return &m_av;
    case kEdsPropID_Tv:
        return &m_tv;
    default:
        return nullptr;
    }
}

namespace {
// A pseudo id that ReadPropertyDesc and ReadProperty expand into the four ids of kExposureOrder,
// stopping at the first failure.
constexpr EdsPropertyID kAllExposure = 0xFFFF;
constexpr EdsPropertyID kExposureOrder[] = {kEdsPropID_AEMode, kEdsPropID_Tv, kEdsPropID_Av, kEdsPropID_ISOSpeed};
} // namespace

EdsError TCanon::ReadPropertyDesc(EdsPropertyID PropertyId)
{
    if (PropertyId == kAllExposure) {
        EdsError status = EDS_ERR_OK;
        for (EdsPropertyID id : kExposureOrder)
            if ((status = ReadPropertyDesc(id)) != EDS_ERR_OK)
                break;
        return status;
    }
    EdsPropertyDesc desc;
    const EdsError status = EdsGetPropertyDesc(m_camera, PropertyId, &desc);
    if (status == EDS_ERR_OK)
        if (EdsPropertyDesc *slot = descSlot(PropertyId))
            *slot = desc;
    return status;
}

EdsPropertyDesc TCanon::GetPropertyDesc(EdsPropertyID PropertyId)
{
    ReadPropertyDesc(PropertyId);
    const EdsPropertyDesc *slot = descSlot(PropertyId);
    return slot ? *slot : EdsPropertyDesc{};
}

EdsError TCanon::ReadProperty(EdsPropertyID PropertyId)
{
    if (PropertyId == kAllExposure) {
        EdsError status = EDS_ERR_OK;
        for (EdsPropertyID id : kExposureOrder)
            if ((status = ReadProperty(id)) != EDS_ERR_OK)
                break;
        return status;
    }
    EdsDataType type = kEdsDataType_Unknown;
    EdsUInt32 size = 0;
    // The type and size are read first; a type that is neither integer nor string returns success
    // without reading any data.
    EdsError status = EdsGetPropertySize(m_camera, PropertyId, 0, &type, &size);
    if (status != EDS_ERR_OK)
        return status;
    if (isIntegerDataType(type)) {
        uint64_t buffer = 0; // wide enough for every integer type
        // The buffer is zeroed and the read is capped at 8 bytes; the first four bytes are kept,
        // so a 2-byte property leaves the other two as zero.
        status = EdsGetPropertyData(m_camera, PropertyId, 0, std::min<EdsUInt32>(size, sizeof buffer), &buffer);
        if (status == EDS_ERR_OK) {
            uint32_t value = 0;
            std::memcpy(&value, &buffer, sizeof value);
            if (uint32_t *slot = valueSlot(PropertyId))
                *slot = value;
            m_lastInt = value;
        }
    } else if (type == kEdsDataType_String) {
        // The terminator is forced into the last byte, so a 256-byte value without one is cut to
        // 255 characters.
        char text[256] = {};
        status = EdsGetPropertyData(m_camera, PropertyId, 0, sizeof text, text);
        if (status == EDS_ERR_OK) {
            text[sizeof text - 1] = '\0';
            m_lastString = text;
        }
    }
    return status;
}

std::vector<TPropListItem> TCanon::listFor(EdsPropertyID id, std::span<const TPropList> table)
{
    ReadPropertyDesc(id);
    const EdsPropertyDesc &desc = *descSlot(id);
    std::vector<TPropListItem> list;
    // numElements is clamped to 0..128, and each camera code is mapped to its table row through
    // indexByCode.
    const int count = std::clamp(desc.numElements, 0, 128);
    for (int i = 0; i < count; ++i) {
        const TPropList &row = table[indexByCode(table, static_cast<uint32_t>(desc.propDesc[i]))];
        list.push_back({row.Name, &row});
    }
    return list;
}

std::vector<TPropListItem> TCanon::GetIsoList()
{
    return listFor(kEdsPropID_ISOSpeed, IsoNames);
}

std::vector<TPropListItem> TCanon::GetTvList()
{
    return listFor(kEdsPropID_Tv, TvNames);
}

void TCanon::GetIsoName(std::string &Name)
{
    ReadProperty(kEdsPropID_ISOSpeed);
    // Name is left unchanged when the current code has no row in IsoNames.
    if (auto row = findByCode(IsoNames, m_iso))
        Name = IsoNames[*row].Name;
}

void TCanon::GetTvName(std::string &Name)
{
    ReadProperty(kEdsPropID_Tv);
    // Unlike the ISO lookup, this one always writes a name, using the index indexByCode returns.
    Name = TvNames[indexByCode(TvNames, m_tv)].Name;
}

EdsError TCanon::SetIsoByName(const std::string &Name)
{
    const auto code = codeByName(IsoNames, Name);
    // An unknown name returns success and sends nothing; the cached value changes only when the
    // camera accepts the new one.
    if (!code)
        return EDS_ERR_OK;
    const EdsUInt32 value = *code;
    const EdsError status = EdsSetPropertyData(m_camera, kEdsPropID_ISOSpeed, 0, sizeof value, &value);
    if (status == EDS_ERR_OK)
        m_iso = value;
    return status;
}

EdsError TCanon::SetTvByName(const std::string &Name)
{
    const auto code = codeByName(TvNames, Name);
    if (!code)
        return EDS_ERR_OK;
    const EdsUInt32 value = *code;
    const EdsError status = EdsSetPropertyData(m_camera, kEdsPropID_Tv, 0, sizeof value, &value);
    if (status == EDS_ERR_OK)
        m_tv = value;
    return status;
}

// ---- Camera callbacks (on the driver's thread) ----

EdsError TCanon::handlePropertyEvent(EdsPropertyEvent event, EdsPropertyID property, EdsUInt32 param, EdsVoid *context)
{
    TCanon *self = driverOf(context);
    if (!self)
        return EDS_ERR_OK;
    // param is cached for five of the ids; OnChangeParams runs for every changed property, and any
    // exception from it is logged so nothing escapes into the SDK.
    if (event == kEdsPropertyEvent_PropertyChanged) {
        switch (property) {
        case kEdsPropID_WhiteBalance:
            self->m_wb = param;
            break;
        case kEdsPropID_AEMode:
            self->m_aeMode = param;
            break;
        case kEdsPropID_ISOSpeed:
            self->m_iso = param;
            break;
        case kEdsPropID_Av:
            self->m_av = param;
            break;
        case kEdsPropID_Tv:
            self->m_tv = param;
            break;
        default:
            break;
        }
        try {
            if (self->OnChangeParams)
                self->OnChangeParams(self);
        } catch (const std::exception &error) {
            addtolog(std::string("Camera: property change handler failed: ") + error.what());
        }
    }
    return EDS_ERR_OK;
}

EdsError TCanon::handleObjectEvent(EdsObjectEvent event, EdsBaseRef object, EdsVoid *context)
{
    TCanon *self = driverOf(context);
    // The handler owns object, so events it does not act on, or events without a driver, still
    // release it.
    if (!self || event != kEdsObjectEvent_DirItemRequestTransfer) {
        EdsRelease(object);
        return EDS_ERR_OK;
    }
    try {
        if (self->m_autoSave)
            self->DownloadImage(object, std::string());
        else
            EdsRelease(object);
    } catch (...) {
        // Nothing may escape into the event loop; the booth sees the missing picture by its time-out.
        addtolog("Camera: the download of a picture failed");
    }
    return EDS_ERR_OK;
}

EdsError TCanon::handleProgress(EdsUInt32 percent, EdsVoid *context, EdsBool *)
{
    TCanon *self = driverOf(context);
    // Every percentage is forwarded; the booth counts only exactly 100 as a picture.
    if (self && self->OnProgress)
        self->OnProgress(self, percent);
    return EDS_ERR_OK;
}

EdsError TCanon::handleStateEvent(EdsStateEvent event, EdsUInt32, EdsVoid *context)
{
    TCanon *self = driverOf(context);
    if (!self)
        return EDS_ERR_OK;
    // The connection state follows the body's own events; any exception from the connect handler
    // is logged rather than left to escape into the SDK.
    try {
        // The body went away, or tells it is still there (its shut-down timer moved).
        if (event == kEdsStateEvent_Shutdown)
            self->SetIsConnect(false);
        else if (event == kEdsStateEvent_ShutDownTimerUpdate)
            self->SetIsConnect(true);
    } catch (const std::exception &error) {
        addtolog(std::string("Camera: connection handler failed: ") + error.what());
    }
    return EDS_ERR_OK;
}

} // namespace velano
