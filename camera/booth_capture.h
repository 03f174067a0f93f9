#pragma once

#include "video_capture.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velano {

// The booth's camera faults (status codes of the fault panel).
inline constexpr int kStatusCameraFailure =
    2; // web camera at start-up, lost or without a picture; Canon lost in a shot
inline constexpr int kStatusNoCanonPicture = 8;  // no Canon at start-up, or no picture in three attempts
inline constexpr int kStatusWebCameraError = 21; // the web camera reported an error

// The settings the booth's capture reads at start-up (section "options").
struct CaptureSettings {
    bool canon = true;     // "canon" "1": Canon camera, else the web camera
    int waitMs = 2000;     // "czas_picture" seconds per shot attempt, as milliseconds
    bool showLive = false; // "showpodg": the web camera overlay on the count-down page
    int offsetX = 0;       // "offshow_x", "offshow_y": offsets from centred, pixels
    int offsetY = 0;
    double widthFraction = 0.8;        // "offshow_m" percent of the window's width, as a fraction
    std::chrono::minutes keepAwake{1}; // "CanonKeepAwake": the Canon's light read between visits, 0 = off
};

// Where the live picture goes over the browser.
struct OverlayGeometry {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const OverlayGeometry &) const = default;
};
// Width is the window's width times the fraction, height follows the frame's aspect
// ratio (4:3 when the frame size is unknown), both truncated; the rectangle is centred
// and then moved by the offsets.
OverlayGeometry liveOverlayGeometry(int windowWidth, int windowHeight, int frameWidth, int frameHeight,
                                    const CaptureSettings &settings);

// "Img" + local time "yyyymmddhhnnss" + "_" + photo number + extension.
std::string shotFileName(int photoNumber, const std::string &extension);

// The Canon driver as the booth's shots use it (TCanon behind it; a fake in tests).
class ShotCamera {
public:
    virtual ~ShotCamera() = default;
    // Connects to the first camera without this thread waiting; done gets the result
    // later on this thread, and never once the camera is destroyed.
    virtual void connectCamera(std::function<void(bool connected)> done) = 0;
    // The same after closing the session held now (a camera that stopped answering).
    virtual void reconnect(std::function<void(bool connected)> done) = 0;
    virtual uint32_t lastError() const = 0;
    virtual void setFilePath(const std::string &folder) = 0;
    virtual void setFileName(const std::string &name) = 0; // with a point: the next download's exact name
    // Both without this thread waiting for the camera: live view to the host on or off,
    // and its picture (live view must be on), which done gets later on this thread (null
    // when the camera has none), never once the camera is destroyed.
    virtual void setLiveView(bool on) = 0;
    virtual void grabLiveFrame(std::function<void(const QImage &frame)> done) = 0;
    // One shot without this thread waiting for the camera: live view switched off first
    // when asked, the controls locked, the shutter, the controls unlocked. done gets the
    // camera's status later on this thread, and never once the camera is destroyed.
    enum class Shutter { TakePicture, PressShutter }; // press: full, without autofocus
    virtual void shoot(Shutter shutter, bool liveViewOff, std::function<void(uint32_t status)> done) = 0;
    // Live view off and the camera let go, without this thread waiting for the camera.
    virtual void release() = 0;

    // Set by the booth before connecting.
    std::function<void(bool connected)> onConnect;
    std::function<void(uint32_t percent)> onProgress;
};

// Where the web camera's live picture is shown over the browser (the main window).
class LiveOverlay {
public:
    virtual ~LiveOverlay() = default;
    virtual int windowWidth() const = 0;
    virtual int windowHeight() const = 0;
    virtual bool isVisible() const = 0;
    virtual void setGeometry(const OverlayGeometry &geometry) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void raise() = 0; // above the browser
};

// The end of one guest shot: the file planned (or stored) for the photo, which may be
// missing, and the fault to show when the camera failed.
struct ShotOutcome {
    int photoNumber = 0;
    std::string path;
    std::optional<int> statusCode;
};

// The camera side of the booth: brings the chosen camera up at start-up, takes one shot
// at a time, stores it and names it, and places the web camera's live overlay. Runs on
// the UI thread and never waits there for the camera: the Canon's calls (connection,
// shutter, live view, release) run on its driver's worker and the next step follows their
// report; each wait for a picture is a timer that a completed picture ends early.
// Completions and faults are delivered queued.
class BoothCapture : public QObject {
    Q_OBJECT
public:
    explicit BoothCapture(const CaptureSettings &settings, QObject *parent = nullptr);
    ~BoothCapture() override;

    // The devices, set before start-up: the Canon, kept for the whole run (InitCanon
    // connects it again), and the web camera control, with the overlay it is shown in.
    void setCanon(std::unique_ptr<ShotCamera> canon);
    void setWebCamera(TVideoCapture *cap);
    void setOverlay(LiveOverlay *overlay) { m_overlay = overlay; }

    // Results, called later on this object's thread.
    std::function<void(const ShotOutcome &)> onShotFinished;
    std::function<void(int code)> onStatusCode;
    std::function<void(const std::string &line)> onTrace; // the trace memo

    const CaptureSettings &settings() const { return m_settings; }
    bool isCanon() const { return m_settings.canon; }

    // Start-up by camera kind.
    void start();
    void StartCanon();
    void StartWebCamera();
    // The Canon's connection (at start-up) or its reconnection; a failed one is a fault
    // (start-up: no Canon). Then what waits for the connection runs.
    void InitCanon(bool AtStartUp);

    // One shot for the photo number, by camera kind. Ignored (and logged) while a shot runs.
    void takePhoto(int PhotoNumber);
    void TakeCanonShot(int PhotoNumber);
    void TakeWebCameraShot(int PhotoNumber);

    void ShowLiveOverlay(bool Visible);

    // At closing: the Canon's live view off and the camera released (nothing without one);
    // the driver does that on its worker, which its destruction waits for.
    void shutDown();

    bool Busy() const { return m_busy; }
    bool CanonConnected() const { return m_canonConnected; }
    bool WebCameraReady() const { return m_webCameraReady; }
    ShotCamera *canon() const { return m_canon.get(); }

private:
    // The shot's steps, each run when the previous wait or camera call ended.
    void canonAttempt1();
    void canonAttempt2();
    void canonAttempt3();
    void canonAfterAttempt3();
    void webSecondRequest();
    void prepareCanonShot();
    // Fires the Canon; next runs with its status, unless this shot ended meanwhile.
    void fireCanon(ShotCamera::Shutter shutter, bool liveViewOff, std::function<void(uint32_t status)> next);
    // Runs step once the Canon's connection under way has reported (at once without one),
    // unless this shot ended meanwhile.
    void afterConnect(std::function<void()> step);
    bool stillRunning(unsigned shot) const { return shot == m_shotGeneration && m_busy; }
    void beginShot(int photoNumber);
    void finishShot(std::optional<int> statusCode = std::nullopt);
    void guarded(const std::function<void()> &step);

    // Waits up to ms for the picture, then runs next; ends at once when it has arrived.
    void WaitForPicture(int ms, std::function<void()> next);
    void pictureArrived();

    void cap_BitmapGrabbed(const TCapturedBitmap &CapturedImage);
    void cap_ErrorEvent(const std::string &szMsg, long hr);
    void cap_DeviceLost();
    void setStatus(int code);
    void trace(const std::string &line);

    CaptureSettings m_settings;
    std::unique_ptr<ShotCamera> m_canon;
    TVideoCapture *m_cap = nullptr;
    LiveOverlay *m_overlay = nullptr;

    bool m_canonStarted = false; // InitCanon ran: there is a camera to let go at closing
    bool m_canonConnected = false;
    bool m_canonConnecting = false;
    std::function<void()> m_afterConnect;
    bool m_webCameraReady = false;
    bool m_busy = false;
    bool m_pictureArrived = false;
    bool m_grabPending = false;
    int m_photoNumber = 0;
    unsigned m_shotGeneration = 0; // one more for every shot begun
    std::string m_shotFolder;      // ends with "/"
    std::string m_shotName;
    std::string m_shotPath;

    QTimer m_waitTimer;
    std::function<void()> m_afterWait;
    unsigned m_waitGeneration = 0;
};

} // namespace velano
