/*
 * Runs the TCanon driver on the worker's thread and turns its results into signals. connectCamera
 * builds the driver once and reports the connection, publish sends the camera's settings after
 * each change, grabFrame returns one live-view frame, and takePicture starts a polled wait for the
 * test photo. The wait is a small state machine in m_attempt, driven by m_pictureTimer:
 * take-picture command, then shutter press, then failure, with each step allowed 10 s. After
 * release every operation finds no driver until connectCamera runs again.
 */
#include "canon_test_worker.h"

#include "canon.h"
#include "codecs.h"
#include "log.h"
#include "paths.h"

#include <QDateTime>

#include <filesystem>

namespace velano::admin {
namespace fs = std::filesystem;

namespace {

// Each attempt waits 10000 ms, polled every 50 ms, so a photo is given up after about 20 s.
constexpr qint64 kPictureWaitMs = 10000;
constexpr int kPicturePollMs = 50;

void logLine(const std::string &line)
{
    addtolog(line);
}

std::vector<std::string> namesOf(const std::vector<TPropListItem> &items)
{
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const TPropListItem &item : items)
        names.push_back(item.Name);
    return names;
}

} // namespace

CanonTestWorker::CanonTestWorker()
{
    m_pictureTimer.setParent(this);
    m_pictureTimer.setInterval(kPicturePollMs);
    connect(&m_pictureTimer, &QTimer::timeout, this, &CanonTestWorker::pollPicture);
}

CanonTestWorker::~CanonTestWorker() = default;

void CanonTestWorker::connectCamera()
{
    bool connected = false;
    try {
        if (!m_canon) {
            m_canon = new TCanon(this);
            // These callbacks capture this and are set only once, when the driver is made.
            m_canon->OnConnect = [this](TCanon *, bool) { publish(); };
            m_canon->OnAfterDownload = [this](TCanon *Sender) {
                // Only the download of the current target counts; m_target is empty until
                // takePicture sets it.
                if (!m_target.empty() && Sender->NewFile() == m_target)
                    m_downloaded = true;
            };
        }
        // Camera index 0 is used.
        connected = m_canon->ConnectCamera(0);
        m_canon->SetFilePath(programFolder());
        if (!connected)
            publish(); // the group shows that no camera is there
    } catch (const std::exception &e) {
        logLine(std::string("Canon: ") + e.what());
        connected = false;
    }
    emit connectResult(connected);
}

CanonParams CanonTestWorker::params()
{
    CanonParams p;
    // Without a driver, the defaults report a disconnected camera with empty lists.
    if (!m_canon)
        return p;
    p.connected = m_canon->IsConnect();
    // Lists and current values are read only from a connected camera; the battery level and the
    // name are read either way.
    if (p.connected) {
        p.isoList = namesOf(m_canon->GetIsoList());
        m_canon->GetIsoName(p.iso);
        p.tvList = namesOf(m_canon->GetTvList());
        m_canon->GetTvName(p.tv);
    }
    m_canon->ReadProperty(eds::kEdsPropID_BatteryLevel);
    p.battery = static_cast<int>(m_canon->BatteryLevel());
    m_canon->ReadProperty(eds::kEdsPropID_WhiteBalance);
    m_canon->ReadProperty(eds::kEdsPropID_ImageQuality);
    p.cameraName = m_canon->CameraName();
    return p;
}

void CanonTestWorker::publish()
{
    // Nothing may leave the camera's thread as an exception.
    try {
        emit paramsChanged(params());
    } catch (const std::exception &e) {
        logLine(std::string("Canon: ") + e.what());
    }
}

void CanonTestWorker::setLiveView(bool on)
{
    if (m_canon)
        m_canon->SetLiveView(on);
}

void CanonTestWorker::grabFrame()
{
    if (!m_canon) {
        emit frameMissing();
        return;
    }
    QImage frame;
    // frame is a local. The callback is set just for this grab and cleared after it, so only an
    // update made during GrabLiveViewFrame lands there, and copy() detaches the image from the
    // driver's.
    m_canon->OnImageUpdated = [&frame](const QImage &bmp) { frame = bmp.copy(); };
    try {
        m_canon->GrabLiveViewFrame();
    } catch (const std::exception &e) {
        logLine(std::string("GrabLiveViewFrame: ") + e.what());
    }
    m_canon->OnImageUpdated = nullptr;
    // A throw leaves frame null, which is reported as frameMissing.
    if (frame.isNull())
        emit frameMissing();
    else
        emit frameReady(frame);
}

void CanonTestWorker::takePicture()
{
    // A photo already under way is ignored, and no signal is sent.
    if (m_attempt != 0)
        return;
    if (!m_canon) {
        emit pictureDone({});
        return;
    }
    try {
        const fs::path folder = resolvePath("patterns");
        fs::create_directories(folder);
        const fs::path target = folder / "test.jpg";
        fs::remove(target);
        m_canon->SetFileName("test.jpg");
        m_canon->SetFilePath(folder.string());
        m_target = m_canon->FilePath() + m_canon->FileName();
        // The old file is removed under both the folder path and the driver's own FilePath plus
        // FileName, so only a new download can satisfy pollPicture.
        fs::remove(m_target);
    } catch (const std::exception &e) {
        logLine(std::string("Canon: ") + e.what());
        emit pictureDone({});
        return;
    }
    // m_downloaded is cleared before the command, so only a download callback for this shot can
    // set it.
    m_downloaded = false;
    m_canon->TakePicture();
    logLine("TakePicture");
    m_attempt = 1;
    m_attemptStartMs = QDateTime::currentMSecsSinceEpoch();
    m_pictureTimer.start();
}

void CanonTestWorker::pollPicture()
{
    // A file that exists may still be downloading: the picture counts once the driver
    // finished it.
    const bool arrived = m_downloaded && fs::exists(m_target);
    if (arrived) {
        pictureArrived(true);
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() - m_attemptStartMs < kPictureWaitMs)
        return;
    // After 10 s with no picture, the first attempt falls back to a full shutter press with a
    // fresh 10 s. A second timeout ends in failure.
    if (m_attempt == 1) {
        m_canon->PressShutter();
        logLine("PressShutter");
        m_attempt = 2;
        m_attemptStartMs = QDateTime::currentMSecsSinceEpoch();
        return;
    }
    logLine("Brak pliku");
    pictureArrived(false);
}

void CanonTestWorker::pictureArrived(bool arrived)
{
    m_pictureTimer.stop();
    // Resetting m_attempt lets the next takePicture start.
    m_attempt = 0;
    if (!arrived) {
        emit pictureDone({});
        return;
    }
    // pictureDone goes out before the BMP copy is made, so a failed copy only reaches the log.
    emit pictureDone(QString::fromStdString(m_target));
    // The bitmap copy: a Canon test photo also leaves the test frame file.
    try {
        imaging::writeBmp(imaging::loadPicture(m_target), fs::path(m_target).replace_extension(".bmp").string());
    } catch (const std::exception &e) {
        logLine(std::string("test.bmp: ") + e.what());
    }
}

void CanonTestWorker::setIso(const std::string &name)
{
    if (!m_canon)
        return;
    // A nonzero result is logged. publish runs anyway, so the combo shows the value the camera
    // really holds.
    if (m_canon->SetIsoByName(name) != 0)
        logLine("SetIsoByName " + name + " failed");
    publish();
}

void CanonTestWorker::setTv(const std::string &name)
{
    if (!m_canon)
        return;
    if (m_canon->SetTvByName(name) != 0)
        logLine("SetTvByName " + name + " failed");
    publish();
}

void CanonTestWorker::release()
{
    // The poll stops first so it never touches a deleted driver. Leaving m_canon null afterwards
    // lets connectCamera build a new one.
    m_pictureTimer.stop();
    if (!m_canon)
        return;
    try {
        m_canon->SetLiveView(false);
        m_canon->DisconnectCamera();
    } catch (...) {
        // Failures while releasing the camera are swallowed.
    }
    delete m_canon;
    m_canon = nullptr;
}

} // namespace velano::admin
