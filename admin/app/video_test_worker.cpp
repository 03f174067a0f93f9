/*
 * Drives the web camera of the "Kamera" page from a worker object. The capture control is built on
 * first use and its signals are wired once. Each page operation (entering, choosing a device or
 * mode, saving, test shots, device dialogs) wraps its capture calls in a try block that logs
 * failures, and results go back as signals, mostly carrying a fresh VideoPageState. A timer polls
 * the last frame for the live picture while preview or capture runs. Grabbed bitmaps reach
 * "patterns/test.bmp" only after a test shot has armed the worker.
 */
#include "video_test_worker.h"

#include "atomic_file.h"
#include "log.h"
#include "paths.h"

#include <QDateTime>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velano::admin {
namespace fs = std::filesystem;

namespace {

// While frames keep coming after a test shot, the test frame file is renewed at most
// this often: the newest frame is never older than this, and the disk is not flooded.
constexpr qint64 kTestFrameIntervalMs = 500;
// Poll period of the live picture: at 100 ms the page shows at most ten frames a second, whatever
// rate the device delivers.
constexpr int kLiveFrameIntervalMs = 100;

// The page's own preview records nothing: the capture file the set-up names is the
// booth's business, and a test page that silently wrote video would fill the disk.
TGraphConfig previewOnly(TGraphConfig setup)
{
    // Only this flag changes. The set-up arrives by value, so the caller's own copy keeps its
    // WantCapture.
    setup.WantCapture = false;
    return setup;
}

// The single route into the shared log for every failure this worker reports.
void logLine(const std::string &line)
{
    addtolog(line);
}

} // namespace

// Each destination row is copied from the opposite end of the bitmap, turning bottom-up rows into
// QImage's top-down order. An empty bitmap or an unlisted bit depth gives a null image, which
// showLiveFrame skips.
QImage capturedToQImage(const TCapturedBitmap &bitmap)
{
    if (bitmap.empty())
        return {};
    QImage::Format format;
    // Only 15, 16, 24 and 32 bits per pixel map onto a QImage format; any other depth falls to
    // default.
    switch (bitmap.bitCount) {
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 32:
        format = QImage::Format_RGB32;
        break;
    case 16:
        format = QImage::Format_RGB16;
        break;
    case 15:
        format = QImage::Format_RGB555;
        break;
    default:
        return {};
    }
    QImage image(bitmap.width, bitmap.height, format);
    // Only a row's pixel bytes are copied, while the source advances by stride() per row. 15-bit
    // pixels take two bytes, so a 640-wide 15-bit row is 640*16/8 = 1280 bytes; a 24-bit one is
    // 1920.
    const int rowBytes = bitmap.width * (bitmap.bitCount == 15 ? 16 : bitmap.bitCount) / 8;
    // For height 480, destination row 0 takes source row 479, and destination row 479 takes source
    // row 0.
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(image.scanLine(y),
                    bitmap.bits.data() + static_cast<size_t>(bitmap.height - 1 - y) * bitmap.stride(),
                    static_cast<size_t>(rowBytes));
    return image;
}

VideoTestWorker::VideoTestWorker() = default;

VideoTestWorker::~VideoTestWorker() = default;

// The control is created on the thread that first calls an operation. The live timer is made
// alongside it, so every caller that starts the timer goes through cap() first.
TVideoCapture &VideoTestWorker::cap()
{
    if (!m_cap) {
        // The admin's capture control, as its form sets it up.
        m_cap = std::make_unique<TVideoCapture>(TVideoCapture::Build::Admin);
        m_cap->UseTempFile = true;
        m_cap->UseTimeLimit = true;
        m_cap->TimeLimit = 30;
        connect(m_cap.get(), &TVideoCapture::OnBitmapGrabbed, this, &VideoTestWorker::frameGrabbed);
        connect(m_cap.get(), &TVideoCapture::OnChangeDevice, this, &VideoTestWorker::publish);
        connect(m_cap.get(), &TVideoCapture::OnStartPreview, this, &VideoTestWorker::publish);
        connect(m_cap.get(), &TVideoCapture::OnDeviceLost, this, &VideoTestWorker::deviceLost);
        connect(m_cap.get(), &TVideoCapture::OnErrorMessage, this,
                [this](const std::string &caption, const std::string &text) {
                    logLine(caption + ": " + text);
                    emit captureError(QString::fromStdString(caption), QString::fromStdString(text));
                });
        // Parented to the worker, so it is destroyed with it and fires on the worker's thread.
        m_liveTimer = new QTimer(this);
        m_liveTimer->setInterval(kLiveFrameIntervalMs);
        connect(m_liveTimer, &QTimer::timeout, this, &VideoTestWorker::showLiveFrame);
    }
    return *m_cap;
}

// Asks the control directly for each part: device names, every video format it can report (failed
// index look-ups are skipped), the mode list built around the current format, the offered dialogs,
// and whether preview or capture runs.
VideoPageState VideoTestWorker::state()
{
    VideoPageState s;
    TVideoCapture &c = cap();
    for (const TCapDeviceInfo &info : c.devices(DeviceCategory::VideoInput))
        s.videoDevices.push_back(info.DisplayName);
    s.device = c.VideoDevice();
    std::vector<TVideoFormat> modes;
    for (int i = 0; i < c.GetVideoFormatCount(); ++i) {
        TVideoFormat f;
        if (c.GetVideoFormatAt(i, f))
            modes.push_back(f);
    }
    TVideoFormat current;
    const bool haveCurrent = c.GetVideoFormat(current);
    s.modes = modeList(modes, haveCurrent ? &current : nullptr);
    if (haveCurrent)
        s.format = current;
    s.dialogs = offeredDialogs([&c](DialogKind kind) { return c.DialogOffered(kind); });
    s.running = c.Previewing() || c.Capturing();
    return s;
}

void VideoTestWorker::publish()
{
    emit stateChanged(state());
}

// Works on a copy of the carried set-up, which carryLoadedSetup may fill from the stored file. It
// always reports through entered() with that copy, even when the graph cannot be built or the file
// is missing or unreadable.
void VideoTestWorker::enterPage(const CarriedSetup &carriedIn)
{
    CarriedSetup carried = carriedIn;
    bool started = false;
    try {
        TVideoCapture &c = cap();
        if (c.InitGraph()) {
            // The three name lists are read before the stored set-up is applied, and go to
            // carryLoadedSetup along with it.
            const auto audio = c.AudioDeviceNames(false);
            const auto videoCompressors = c.VideoCompressorNames(false);
            const auto audioCompressors = c.AudioCompressorNames(false);
            const fs::path file = resolvePath("config.dat");
            std::ifstream in(file, std::ios::binary);
            TGraphConfig setup;
            if (in && setup.LoadFromStream(in)) {
                in.close();
                // Applied without recording. The unmodified set-up is the one carried back to the
                // page.
                c.ApplyGraphConfig(previewOnly(setup));
                carryLoadedSetup(setup, audio, videoCompressors, audioCompressors, carried);
                // An empty device after applying means the stored source name matched nothing.
                // Throwing sends that to the log under "Kamera:" and leaves started false.
                if (c.VideoDevice().empty())
                    throw std::runtime_error("no video device named \"" + setup.VCapSource + "\"");
                started = c.StartPreview();
            }
        }
    } catch (const std::exception &e) {
        logLine(std::string("Kamera: ") + e.what());
        started = false;
    }
    // A device the operator chose earlier may run on without a saved set-up.
    started = started || (m_cap && (m_cap->Previewing() || m_cap->Capturing()));
    // The timer exists whenever started is true, because both routes to true pass through cap().
    if (started)
        m_liveTimer->start();
    emit entered(started, carried, state());
}

// Builds a new set-up from the carried fields and the chosen name and starts it in format 0. The
// state is published whether or not this succeeded, so the page's lists catch up either way.
void VideoTestWorker::chooseDevice(const CarriedSetup &carried, const std::string &device)
{
    try {
        TVideoCapture &c = cap();
        c.ApplyGraphConfig(previewOnly(buildSetup(carried, device)));
        c.SetVideoFormatIndex(0);
        c.StartPreview();
        m_liveTimer->start();
    } catch (const std::exception &e) {
        logLine(std::string("cbVSourcesChange: ") + e.what());
    }
    publish();
}

void VideoTestWorker::chooseMode(int index)
{
    try {
        TVideoCapture &c = cap();
        // The page's list index is passed on unchanged as the control's format index.
        c.SetVideoFormatIndex(index);
        c.StartPreview();
        m_liveTimer->start();
    } catch (const std::exception &e) {
        logLine(std::string("cbVModesChange: ") + e.what());
    }
    publish();
}

// Emits saved() once per call, then publishes the state. ok turns true as soon as the file is
// written, so an exception from restarting the preview afterwards is reported with ok true and its
// message in error.
void VideoTestWorker::save(const CarriedSetup &carried, const std::string &device)
{
    bool ok = false;
    QString error;
    try {
        TVideoCapture &c = cap();
        TGraphConfig setup = buildSetup(carried, device);
        // The formats the device currently runs are copied in, when the control can report them,
        // so the saved modes are those of the running preview.
        TAudioFormat audio;
        if (c.GetAudioFormat(audio))
            setup.ACapMode = audio;
        TVideoFormat video;
        if (c.GetVideoFormat(video))
            setup.VCapMode = video;
        c.ApplyGraphConfig(previewOnly(setup));
        // previewOnly cleared WantCapture in what was applied, so the read-back set-up gets the
        // intended value restored before it is written.
        const bool wantCapture = setup.WantCapture;
        c.GetGraphConfig(setup); // what the device actually runs
        setup.WantCapture = wantCapture;
        // An empty source after the read-back means the named device was not found, and nothing is
        // written.
        if (setup.VCapSource.empty())
            throw std::runtime_error("no video device \"" + device + "\"");
        std::ostringstream bytes;
        if (!setup.SaveToStream(bytes))
            throw std::runtime_error("the set-up could not be written");
        // The same path enterPage loads the set-up from.
        writeFileAtomically(resolvePath("config.dat"), bytes.str());
        ok = true;
        c.StartPreview();
        m_liveTimer->start();
    } catch (const std::exception &e) {
        logLine(std::string("Button1Click: ") + e.what());
        error = QString::fromStdString(e.what());
    }
    emit saved(ok, error);
    publish();
}

// Both flags are set before GrabFrame, so the first frame saved after this call is written at
// once, regardless of the 500 ms spacing.
void VideoTestWorker::grabTestFrame(bool reapply)
{
    try {
        TVideoCapture &c = cap();
        if (reapply) {
            // A negative current index (no mode chosen) falls back to the first mode, 0.
            c.SetVideoFormatIndex(c.CurrentVideoFormatIndex() < 0 ? 0 : c.CurrentVideoFormatIndex());
            c.StartPreview();
        }
        m_wantTestFrames = true;
        m_firstAfterShot = true;
        c.GrabFrame();
    } catch (const std::exception &e) {
        logLine(std::string("GrabFrame: ") + e.what());
    }
}

void VideoTestWorker::showDialog(int kind)
{
    try {
        cap().ShowDialog(static_cast<DialogKind>(kind));
    } catch (const std::exception &e) {
        logLine(std::string("ShowDialog: ") + e.what());
    }
}

// Frames are ignored until a test shot has armed the worker, and m_wantTestFrames stays set after
// that. The first frame after a shot is written at once, later ones at most every 500 ms. For
// example, frames at 0, 200 and 600 ms after a shot are written at 0 and 600.
void VideoTestWorker::frameGrabbed(const TCapturedBitmap &bitmap)
{
    if (!m_wantTestFrames)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!m_firstAfterShot && now - m_lastSaveMs < kTestFrameIntervalMs)
        return;
    try {
        const fs::path folder = resolvePath("patterns");
        fs::create_directories(folder);
        saveBmpFile(bitmap, folder / "test.bmp");
        // The time and flag change only after a successful write, so after a failed write the next
        // frame tries again at once.
        m_lastSaveMs = now;
        m_firstAfterShot = false;
        emit testFrameSaved();
    } catch (const std::exception &e) {
        logLine(std::string("test.bmp: ") + e.what());
    }
}

void VideoTestWorker::showLiveFrame()
{
    // Nothing is emitted when the device has stopped or the frame cannot be converted, so the page
    // keeps its last picture or message.
    if (!m_cap || !(m_cap->Previewing() || m_cap->Capturing()))
        return;
    const QImage frame = capturedToQImage(m_cap->LastFrame());
    if (!frame.isNull())
        emit liveFrame(frame);
}

// A second call finds m_cap empty and only stops the timer again. Exceptions from stopping the
// preview are swallowed, so the control is still freed.
void VideoTestWorker::release()
{
    if (m_liveTimer)
        m_liveTimer->stop();
    if (m_cap) {
        try {
            m_cap->StopPreview();
        } catch (...) {
        }
        m_cap.reset();
    }
}

} // namespace velano::admin
