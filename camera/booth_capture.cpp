/*
 * Runs one guest photo at a time on either a Canon driver or a web camera control, and reports how
 * each shot ended. A Canon shot runs up to three firings: TakePicture, then PressShutter, then a
 * reconnect and PressShutter. Each firing is followed by a timed wait that a 100-percent download
 * report cuts short. A web camera shot asks for a frame twice and stores the first grabbed bitmap.
 * m_busy admits one shot at a time. m_shotGeneration lets reports that belong to an ended shot be
 * dropped, and m_afterWait holds the single step waiting on the timer. Outcomes and status codes
 * are posted through the event loop rather than called directly.
 */
#include "booth_capture.h"

#include "clock.h"
#include "log.h"
#include "paths.h"
#include "text.h"

#include <QMetaObject>

#include <algorithm>
#include <fstream>
#include <utility>

namespace velano {
namespace fs = std::filesystem;

namespace {

void forcedLog(const std::string &line)
{
    AddLog(line, true);
}

// An empty path becomes "/", and "tmp" becomes "tmp/", so later code can append a bare file name.
std::string withSlash(const fs::path &folder)
{
    std::string text = folder.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

} // namespace

OverlayGeometry liveOverlayGeometry(int windowWidth, int windowHeight, int frameWidth, int frameHeight,
                                    const CaptureSettings &settings)
{
    OverlayGeometry g;
    // With a 1000-pixel window and the default fraction 0.8, the width is 800.
    g.width = static_cast<int>(truncToInt(windowWidth * settings.widthFraction));
    // A device that reports no frame size gets the common 4:3 shape instead of a
    // division by zero.
    if (frameWidth <= 0 || frameHeight <= 0) {
        frameWidth = 4;
        frameHeight = 3;
    }
    // The product is formed in double before dividing, so the aspect ratio is not truncated early;
    // an 800-wide overlay on a 640x480 frame gives 800*480/640 = 600.
    g.height = static_cast<int>(truncToInt(static_cast<double>(g.width) * frameHeight / frameWidth));
    // Integer halves centre the rectangle: a 1000x700 window with an 800x600 overlay gives left
    // 100 and top 50 before the offsets; negative offsets move it left or up.
    g.left = (windowWidth - g.width) / 2 + settings.offsetX;
    g.top = (windowHeight - g.height) / 2 + settings.offsetY;
    return g;
}

std::string shotFileName(int photoNumber, const std::string &extension)
{
    return "Img" + formatStamp(clock().now()) + "_" + std::to_string(photoNumber) + extension;
}

BoothCapture::BoothCapture(const CaptureSettings &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    // The timer lambda takes the pending step out and clears m_afterWait before calling it, so a
    // step that calls WaitForPicture again stores its own continuation instead of having it erased
    // afterwards.
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, [this] {
        auto next = std::move(m_afterWait);
        m_afterWait = nullptr;
        if (next)
            next();
    });
}

BoothCapture::~BoothCapture() = default;

void BoothCapture::setCanon(std::unique_ptr<ShotCamera> canon)
{
    m_canon = std::move(canon);
    if (!m_canon)
        return;
    // The driver raises this on every connection change, including the poll's reconnects and the
    // camera's state events, not only for connections this class asked for.
    m_canon->onConnect = [this](bool connected) { m_canonConnected = connected; };
    m_canon->onProgress = [this](uint32_t percent) {
        // Only a download that reports exactly 100 percent counts as arrived.
        if (percent == 100)
            pictureArrived();
    };
}

void BoothCapture::setWebCamera(TVideoCapture *cap)
{
    m_cap = cap;
    if (!cap)
        return;
    connect(cap, &TVideoCapture::OnBitmapGrabbed, this, &BoothCapture::cap_BitmapGrabbed);
    connect(cap, &TVideoCapture::OnErrorEvent, this, &BoothCapture::cap_ErrorEvent);
    connect(cap, &TVideoCapture::OnDeviceLost, this, &BoothCapture::cap_DeviceLost);
}

void BoothCapture::setStatus(int code)
{
    if (!onStatusCode)
        return;
    // The code is delivered later on this object's thread; with no listener set, nothing is queued
    // at all.
    QMetaObject::invokeMethod(
        this, [this, code] { onStatusCode(code); }, Qt::QueuedConnection);
}

void BoothCapture::trace(const std::string &line)
{
    if (onTrace)
        onTrace(line);
}

void BoothCapture::start()
{
    if (m_settings.canon)
        StartCanon();
    else
        StartWebCamera();
}

// ---- Canon ----

void BoothCapture::StartCanon()
{
    forcedLog("Init canon ");
    InitCanon(true);
    // Downloads go to the program folder until a shot points them at tmp.
    if (m_canon)
        m_canon->setFilePath(programFolder());
}

void BoothCapture::InitCanon(bool AtStartUp)
{
    if (!m_canon)
        throw std::runtime_error("no Canon driver is available to the booth");
    // m_canonConnecting stays true until done runs; meanwhile afterConnect parks the shot's next
    // step instead of firing into a half-open session.
    m_canonStarted = true;
    m_canonConnected = false;
    m_canonConnecting = true;
    // The driver reports only while this object owns it.
    auto done = [this, AtStartUp](bool connected) {
        m_canonConnecting = false;
        // A failed first connection shows kStatusNoCanonPicture (8); a failed reconnect during a
        // shot shows kStatusCameraFailure (2).
        if (!connected)
            setStatus(AtStartUp ? kStatusNoCanonPicture : kStatusCameraFailure);
        // The parked step runs whether or not the connection succeeded; exchange clears the slot
        // first, so a step that parks another one is not wiped. Only one step is held, so a second
        // afterConnect during the same connection replaces the first.
        if (auto step = std::exchange(m_afterConnect, nullptr))
            step();
    };
    if (AtStartUp)
        m_canon->connectCamera(std::move(done));
    else
        m_canon->reconnect(std::move(done));
}

void BoothCapture::takePhoto(int PhotoNumber)
{
    if (m_settings.canon)
        TakeCanonShot(PhotoNumber);
    else
        TakeWebCameraShot(PhotoNumber);
}

void BoothCapture::beginShot(int photoNumber)
{
    // m_busy is set before anything here can throw, so guarded's finishShot still reports this
    // shot. Bumping the generation makes every report captured for an earlier shot fail
    // stillRunning.
    m_busy = true;
    ++m_shotGeneration;
    m_photoNumber = photoNumber;
    const fs::path folder = resolvePath("tmp");
    ensureFolder(folder);
    m_shotFolder = withSlash(folder);
    m_shotName = shotFileName(photoNumber, ".jpg");
    m_shotPath = m_shotFolder + m_shotName;
    trace(std::to_string(photoNumber) + "=" + m_shotPath);
}

void BoothCapture::guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &error) {
        // The shot ends here; the page flow goes on with what the photo entry names.
        forcedLog(std::string("*** shot ") + std::to_string(m_photoNumber) + ": " + error.what());
        // Stopping the timer and dropping m_afterWait keeps any step of the failed shot from
        // running later; the outcome carries the planned path and no status code.
        m_waitTimer.stop();
        m_afterWait = nullptr;
        finishShot();
    }
}

void BoothCapture::prepareCanonShot()
{
    m_canon->setFilePath(m_shotFolder);
    m_canon->setFileName(m_shotName); // the name holds a point: the download lands exactly on it
}

void BoothCapture::fireCanon(ShotCamera::Shutter shutter, bool liveViewOff, std::function<void(uint32_t)> next)
{
    // The captured generation makes a late status report a no-op once the shot has finished or a
    // newer one has begun.
    const unsigned shot = m_shotGeneration;
    // The report comes from the driver this object owns, so it never outlives this object.
    m_canon->shoot(shutter, liveViewOff, [this, shot, next = std::move(next)](uint32_t status) {
        if (stillRunning(shot))
            guarded([&] { next(status); });
    });
}

void BoothCapture::afterConnect(std::function<void()> step)
{
    const unsigned shot = m_shotGeneration;
    auto checked = [this, shot, step = std::move(step)] {
        if (stillRunning(shot))
            guarded(step);
    };
    // While no connection is under way, the step runs at once, inside the caller's guarded call.
    if (m_canonConnecting)
        m_afterConnect = std::move(checked);
    else
        checked();
}

void BoothCapture::TakeCanonShot(int PhotoNumber)
{
    if (m_busy) {
        forcedLog("*** shot " + std::to_string(PhotoNumber) + " asked for while a shot runs");
        return;
    }
    guarded([&] {
        beginShot(PhotoNumber);
        // Reset after beginShot, so a download report left over from the previous shot cannot
        // count for this one.
        m_pictureArrived = false;
        if (!m_canon)
            throw std::runtime_error("no Canon driver is available to the booth");
        // A shot asked for while the camera still connects fires once it has.
        afterConnect([this] { canonAttempt1(); });
    });
}

void BoothCapture::canonAttempt1()
{
    prepareCanonShot();
    // The first try switches live view off. A non-zero status is only logged, because the picture
    // may still arrive during the wait.
    fireCanon(ShotCamera::Shutter::TakePicture, true, [this](uint32_t status) {
        if (status)
            forcedLog("Canon 2 ERROR:" + std::to_string(status));
        WaitForPicture(m_settings.waitMs, [this] { guarded([this] { canonAttempt2(); }); });
    });
}

void BoothCapture::canonAttempt2()
{
    if (m_pictureArrived)
        return finishShot();
    // The second try presses the shutter without switching live view off again.
    fireCanon(ShotCamera::Shutter::PressShutter, false, [this](uint32_t status) {
        if (status)
            forcedLog("Canon  3 ERROR:" + std::to_string(status));
        WaitForPicture(m_settings.waitMs, [this] { guarded([this] { canonAttempt3(); }); });
    });
}

void BoothCapture::canonAttempt3()
{
    if (m_pictureArrived)
        return finishShot();
    // The reconnect sets m_canonConnecting, so the step below waits for its report; a failed
    // reconnect has already queued kStatusCameraFailure before the step fires anyway.
    InitCanon(false);
    afterConnect([this] {
        forcedLog("InitCanon");
        if (const uint32_t error = m_canon->lastError())
            forcedLog("Canon 4 ERROR:" + std::to_string(error));
        prepareCanonShot();
        fireCanon(ShotCamera::Shutter::PressShutter, true, [this](uint32_t status) {
            if (status)
                forcedLog("Canon 5 ERROR:" + std::to_string(status));
            WaitForPicture(m_settings.waitMs, [this] { guarded([this] { canonAfterAttempt3(); }); });
        });
    });
}

void BoothCapture::canonAfterAttempt3()
{
    if (m_pictureArrived)
        return finishShot();
    // Reached after three waits of waitMs each: with the default 2000 ms, at least six seconds
    // after the first firing.
    finishShot(kStatusNoCanonPicture);
}

// ---- Web camera ----

void BoothCapture::StartWebCamera()
{
    forcedLog("Init cameran ");
    try {
        if (!m_cap)
            throw std::runtime_error("no web camera control");
        m_cap->VideoDeviceNames(true);
        // A missing or unreadable config.dat fails the whole start-up with kStatusCameraFailure; a
        // config that loads but cannot be applied is only traced.
        std::ifstream in(resolvePath("config.dat"), std::ios::binary);
        if (!in)
            throw std::runtime_error("config.dat cannot be read");
        TGraphConfig config;
        if (config.LoadFromStream(in)) {
            try {
                m_cap->ApplyGraphConfig(config);
            } catch (const std::exception &error) {
                trace(std::string("config.dat: ") + error.what());
            }
        }
        in.close();
        // At start-up, preview and bitmaps are on and capture is off; a web shot switches preview
        // off and capture on.
        m_cap->WantPreview = true;
        m_cap->WantBitmaps = true;
        m_cap->WantCapture = false;
        if (!m_cap->StartPreview())
            throw std::runtime_error("the preview did not start");
        m_webCameraReady = true;
    } catch (const std::exception &error) {
        m_webCameraReady = false;
        trace(std::string("web camera: ") + error.what());
        setStatus(kStatusCameraFailure);
    }
}

void BoothCapture::TakeWebCameraShot(int PhotoNumber)
{
    if (m_busy) {
        forcedLog("*** shot " + std::to_string(PhotoNumber) + " asked for while a shot runs");
        return;
    }
    guarded([&] {
        beginShot(PhotoNumber);
        if (!m_cap)
            throw std::runtime_error("no web camera control");
        m_cap->WantPreview = false;
        m_cap->WantBitmaps = true;
        m_cap->WantCapture = true;
        m_pictureArrived = false;
        // Set before GrabFrame, so a bitmap raised during the request is accepted; bitmaps from
        // preview while nothing is pending are ignored.
        m_grabPending = true;
        m_cap->GrabFrame();
        WaitForPicture(m_settings.waitMs, [this] { guarded([this] { webSecondRequest(); }); });
    });
}

void BoothCapture::webSecondRequest()
{
    if (m_pictureArrived)
        return finishShot();
    m_cap->GrabFrame();
    // Two requests without a frame: the camera gives no picture, and the visit cannot go on.
    WaitForPicture(m_settings.waitMs, [this] {
        if (m_pictureArrived)
            return finishShot();
        forcedLog("*** shot " + std::to_string(m_photoNumber) + ": the web camera gave no picture");
        finishShot(kStatusCameraFailure);
    });
}

void BoothCapture::cap_BitmapGrabbed(const TCapturedBitmap &CapturedImage)
{
    if (!m_grabPending)
        return;
    m_cap->GrabFrame();
    m_grabPending = false;
    try {
        const fs::path folder = resolvePath("tmp");
        ensureFolder(folder);
        const std::string name = shotFileName(m_photoNumber, ".bmp");
        // The stored path replaces the planned .jpg path, so the outcome names the .bmp actually
        // written, stamped with the save time.
        m_shotPath = withSlash(folder) + name;
        trace("CAPTURE: " + std::to_string(m_photoNumber) + "=" + m_shotPath);
        saveBmpFile(CapturedImage, m_shotPath);
    } catch (const std::exception &error) {
        // Not stored: the wait runs out and the entry names a missing file.
        forcedLog("*** " + std::string(error.what()));
        return;
    }
    pictureArrived();
}

void BoothCapture::cap_ErrorEvent(const std::string &szMsg, long)
{
    // An error event only raises code 21; a shot under way still ends through its waits.
    setStatus(kStatusWebCameraError);
    forcedLog("*** " + szMsg);
}

// The web camera went away (unplugged, or its driver gave up): a camera failure. A shot
// under way ends with it at once rather than after its waits.
void BoothCapture::cap_DeviceLost()
{
    m_webCameraReady = false;
    forcedLog("*** the web camera was lost");
    // Only a web camera shot ends here; a Canon shot keeps running.
    if (m_busy && !m_settings.canon) {
        m_waitTimer.stop();
        m_afterWait = nullptr;
        finishShot(kStatusCameraFailure);
        return;
    }
    setStatus(kStatusCameraFailure);
}

// ---- Waiting ----

void BoothCapture::WaitForPicture(int ms, std::function<void()> next)
{
    // Zero (or less) returns at once without taking any event, as the setting promises.
    if (m_pictureArrived || ms <= 0) {
        next();
        return;
    }
    // The generation lets a queued early end from pictureArrived tell whether it still belongs to
    // this wait.
    m_afterWait = std::move(next);
    ++m_waitGeneration;
    m_waitTimer.start(ms);
}

void BoothCapture::pictureArrived()
{
    m_pictureArrived = true;
    // With no wait pending, only the flag is set; the next step sees it through its
    // m_pictureArrived check.
    if (!m_afterWait)
        return;
    // The wait ends early; the next step runs from the event loop, not from inside the
    // camera's own event handler.
    m_waitTimer.stop();
    const unsigned generation = m_waitGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            // The queued call does nothing once a newer wait has started or the step has already
            // been taken by the timer or by guarded.
            if (generation != m_waitGeneration || !m_afterWait)
                return;
            auto next = std::move(m_afterWait);
            m_afterWait = nullptr;
            next();
        },
        Qt::QueuedConnection);
}

void BoothCapture::finishShot(std::optional<int> statusCode)
{
    // A second finish for the same shot is ignored, so the timeout path and the device-lost path
    // cannot both report one shot.
    if (!m_busy)
        return;
    m_busy = false;
    m_grabPending = false;
    // The outcome is copied now, because the next beginShot overwrites m_shotPath before the
    // queued call runs.
    ShotOutcome outcome{m_photoNumber, m_shotPath, statusCode};
    if (!onShotFinished)
        return;
    QMetaObject::invokeMethod(
        this, [this, outcome] { onShotFinished(outcome); }, Qt::QueuedConnection);
}

// ---- Overlay and closing ----

void BoothCapture::ShowLiveOverlay(bool Visible)
{
    if (!m_overlay || m_overlay->isVisible() == Visible)
        return;
    TVideoFormat format;
    // An unreadable format falls back to a default one; liveOverlayGeometry then uses 4:3 for any
    // non-positive frame size.
    if (!m_cap || !m_cap->GetVideoFormat(format))
        format = TVideoFormat{};
    m_overlay->setGeometry(liveOverlayGeometry(m_overlay->windowWidth(), m_overlay->windowHeight(), format.width,
                                               format.height, m_settings));
    m_overlay->setVisible(Visible);
    if (Visible)
        m_overlay->raise();
}

void BoothCapture::shutDown()
{
    // Release only applies in Canon mode, with a driver, after InitCanon has run at least once.
    if (!m_settings.canon || !m_canon || !m_canonStarted)
        return;
    m_canon->release();
}

} // namespace velano
