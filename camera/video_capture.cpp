/*
 * Implements TVideoCapture, a Qt object that keeps the device lists, the chosen device and format
 * per category, and one capture graph built from them. BuildGraph turns the selections and Want*
 * settings into a GraphRequest for buildCaptureGraph. StartPreview runs that graph; StopPreview,
 * StopCapture or TearDownGraph end it, the last handing it to a background thread to stop. The
 * graph reports back through GraphHooks, which queue calls to the object tagged with a generation
 * number, and through the shared FrameSlot, whose frame fields are read under its mutex. Every
 * device change, and every format change while a graph exists, tears the graph down first.
 */
#include "video_capture.h"

#include "log.h"
#include "paths.h"
#include "video_capture_graph.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QMetaObject>

#include <cstdio>
#include <filesystem>

namespace velano {
namespace fs = std::filesystem;

namespace {

constexpr const char *kErrorCaption = "DirectShow - Capture";

std::string formatError(const std::string &text, long code)
{
    const size_t at = text.find("%x");
    if (at == std::string::npos)
        return text;
    char hex[16];
    // Only the first "%x" is replaced, by the low 32 bits of the code in upper-case hex, so code
    // -1 shows as FFFFFFFF.
    std::snprintf(hex, sizeof hex, "%lX", static_cast<unsigned long>(code) & 0xFFFFFFFFUL);
    return text.substr(0, at) + hex + text.substr(at + 2);
}

size_t categoryIndex(DeviceCategory category)
{
    // The enum values index m_lists and m_selected directly.
    return static_cast<size_t>(category);
}

// Capture file names come from "config.dat": only names below the program folder.
fs::path underProgramFolder(const std::string &name)
{
    return resolvePath(name);
}

// Copies a frame's rows (top-down, any stride) into a bottom-up bitmap with 4-byte rows.
TCapturedBitmap toBitmap(const std::vector<uint8_t> &buffer, int width, int height, int stride, int bitCount)
{
    TCapturedBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitCount = bitCount;
    // rowBytes counts pixel bytes only, with 15 bits taken as 16: 640 pixels give 1280 bytes.
    const int rowBytes = width * (bitCount == 15 ? 16 : bitCount) / 8;
    // A buffer too short for its stride, or a stride narrower than a row, gives a bitmap without
    // bits, which empty() reports.
    if (buffer.size() < static_cast<size_t>(stride) * height || rowBytes > stride)
        return bitmap;
    const int outStride = bitmap.stride();
    // The padding is zero-filled here because the copy below covers only rowBytes of each row.
    bitmap.bits.assign(static_cast<size_t>(outStride) * height, 0);
    for (int y = 0; y < height; ++y)
        std::copy_n(buffer.data() + static_cast<size_t>(y) * stride, rowBytes,
                    bitmap.bits.data() + static_cast<size_t>(height - 1 - y) * outStride);
    return bitmap;
}

} // namespace

void GraphHooks::postFrameGrabbed() const
{
    // Owner and generation are captured by value, and Qt::QueuedConnection runs the lambda later
    // on the owner's thread, so frameGrabbed never runs on the caller's thread.
    TVideoCapture *target = owner;
    const unsigned gen = generation;
    QMetaObject::invokeMethod(
        target, [target, gen] { target->frameGrabbed(gen); }, Qt::QueuedConnection);
}

void GraphHooks::postError(const std::string &message, long code) const
{
    TVideoCapture *target = owner;
    const unsigned gen = generation;
    QMetaObject::invokeMethod(
        target, [target, gen, message, code] { target->graphError(gen, message, code); }, Qt::QueuedConnection);
}

TVideoCapture::TVideoCapture(Build build, QObject *parent)
    : QObject(parent), m_build(build), m_slot(std::make_shared<FrameSlot>())
{
    // While a capture writes a file, progressTick runs every 100 ms to enforce the time limit.
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &TVideoCapture::progressTick);
}

TVideoCapture::~TVideoCapture()
{
    // Stops preview and capture quietly: nothing may be fired from here.
    blockSignals(true);
    // Capture is stopped through StopCapture so that a temporary capture file still gets copied to
    // its target.
    if (m_capturing)
        StopCapture();
    TearDownGraph();
    // The stopping graphs post to this object until they are gone.
    for (std::thread &retiring : m_retiring)
        retiring.join();
}

void TVideoCapture::setDeviceSource(std::unique_ptr<DeviceSource> source)
{
    // The graph holds handles from the old source, so it goes first. Then every list is rebuilt
    // from the new source, keeping selections by display name.
    TearDownGraph();
    m_source = std::move(source);
    for (DeviceCategory c : {DeviceCategory::VideoInput, DeviceCategory::AudioInput, DeviceCategory::VideoCompressor,
                             DeviceCategory::AudioCompressor})
        enumerate(c);
}

void TVideoCapture::reportError(const std::string &text, long code, bool fatal)
{
    const std::string formatted = formatError(text, code);
    // The admin build shows the formatted text through OnErrorMessage and throws
    // EVideoCaptureError when fatal. The booth build never throws: it hands the raw text and code
    // to a connected OnErrorEvent receiver, or else writes the log.
    if (m_build == Build::Admin) {
        emit OnErrorMessage(kErrorCaption, formatted);
        if (fatal)
            throw EVideoCaptureError(formatted);
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TVideoCapture::OnErrorEvent))) {
        emit OnErrorEvent(text, code);
        return;
    }
    // No message box is ever shown in the booth: the text goes to the log instead.
    addtolog(std::string(kErrorCaption) + ": " + formatted);
}

bool TVideoCapture::ensureBackend()
{
    if (m_initialised)
        return true;
    // m_initialised is set only on success, so a failed start is retried on the next call. In the
    // admin build the fatal report throws before false is returned.
    if (!initCaptureBackend()) {
        reportError(m_build == Build::Admin ? "Can't init graph. Probably DirectShow is not installed!"
                                            : "Can't init graph builder. Probably DirectShow is not installed!",
                    kErrorFail, true);
        return false;
    }
    m_initialised = true;
    return true;
}

bool TVideoCapture::InitGraph()
{
    if (!ensureBackend())
        return false;
    for (DeviceCategory c : {DeviceCategory::VideoInput, DeviceCategory::AudioInput, DeviceCategory::VideoCompressor,
                             DeviceCategory::AudioCompressor})
        enumerate(c);
    return !list(DeviceCategory::VideoInput).empty();
}

std::vector<TCapDeviceInfo> &TVideoCapture::list(DeviceCategory category)
{
    return m_lists[categoryIndex(category)];
}

const std::vector<TCapDeviceInfo> &TVideoCapture::devices(DeviceCategory category) const
{
    return m_lists[categoryIndex(category)];
}

int &TVideoCapture::selection(DeviceCategory category)
{
    return m_selected[categoryIndex(category)];
}

const TCapDeviceInfo *TVideoCapture::selected(DeviceCategory category) const
{
    const int index = m_selected[categoryIndex(category)];
    const auto &devices = m_lists[categoryIndex(category)];
    // Any index outside the list, -1 included, gives nullptr.
    return index >= 0 && index < static_cast<int>(devices.size()) ? &devices[static_cast<size_t>(index)] : nullptr;
}

void TVideoCapture::enumerate(DeviceCategory category)
{
    // A re-enumeration keeps the chosen device by display name while it is still there.
    const TCapDeviceInfo *current = selected(category);
    // The name is copied before the list is replaced, since current points into the old list.
    const std::string chosen = current ? current->DisplayName : std::string();
    if (!m_source) {
        // With no source set, the system source is created on first use.
        initCaptureBackend();
        m_source = makeSystemDeviceSource();
    }
    list(category) = makeDeviceList(m_source->enumerate(category));
    // An empty previous choice leaves nothing selected (-1).
    selection(category) = chosen.empty() ? -1 : findDevice(list(category), chosen);
}

std::vector<std::string> TVideoCapture::names(DeviceCategory category, bool refresh)
{
    // An empty list is enumerated again even without refresh.
    if (refresh || list(category).empty())
        enumerate(category);
    std::vector<std::string> result;
    for (const TCapDeviceInfo &info : list(category))
        result.push_back(info.DisplayName);
    return result;
}

std::vector<std::string> TVideoCapture::VideoDeviceNames(bool refresh)
{
    return names(DeviceCategory::VideoInput, refresh);
}
std::vector<std::string> TVideoCapture::AudioDeviceNames(bool refresh)
{
    return names(DeviceCategory::AudioInput, refresh);
}
std::vector<std::string> TVideoCapture::VideoCompressorNames(bool refresh)
{
    return names(DeviceCategory::VideoCompressor, refresh);
}
std::vector<std::string> TVideoCapture::AudioCompressorNames(bool refresh)
{
    return names(DeviceCategory::AudioCompressor, refresh);
}

namespace {
std::string displayNameOf(const TCapDeviceInfo *info)
{
    return info ? info->DisplayName : std::string();
}
} // namespace

std::string TVideoCapture::VideoDevice() const
{
    return displayNameOf(selected(DeviceCategory::VideoInput));
}
std::string TVideoCapture::AudioDevice() const
{
    return displayNameOf(selected(DeviceCategory::AudioInput));
}
std::string TVideoCapture::VideoCompressor() const
{
    return displayNameOf(selected(DeviceCategory::VideoCompressor));
}
std::string TVideoCapture::AudioCompressor() const
{
    return displayNameOf(selected(DeviceCategory::AudioCompressor));
}

bool TVideoCapture::SetVideoDevice(const std::string &displayName)
{
    TearDownGraph();
    if (list(DeviceCategory::VideoInput).empty())
        enumerate(DeviceCategory::VideoInput);
    selection(DeviceCategory::VideoInput) = findDevice(list(DeviceCategory::VideoInput), displayName);
    // The format index resets to the new device's first mode, or to -1 when it has none.
    // OnChangeDevice fires even when the name was not found.
    m_videoFormatIndex = GetVideoFormatCount() > 0 ? 0 : -1;
    emit OnChangeDevice();
    return selection(DeviceCategory::VideoInput) >= 0;
}

bool TVideoCapture::SetAudioDevice(const std::string &displayName)
{
    TearDownGraph();
    if (list(DeviceCategory::AudioInput).empty())
        enumerate(DeviceCategory::AudioInput);
    selection(DeviceCategory::AudioInput) = findDevice(list(DeviceCategory::AudioInput), displayName);
    m_audioFormatIndex = GetAudioFormatCount() > 0 ? 0 : -1;
    emit OnChangeDevice();
    return selection(DeviceCategory::AudioInput) >= 0;
}

bool TVideoCapture::SetVideoCompressor(const std::string &displayName)
{
    TearDownGraph();
    if (list(DeviceCategory::VideoCompressor).empty())
        enumerate(DeviceCategory::VideoCompressor);
    selection(DeviceCategory::VideoCompressor) = findDevice(list(DeviceCategory::VideoCompressor), displayName);
    // Saved settings belong to the previous compressor, so they are dropped.
    m_videoCompressorState.clear();
    return selection(DeviceCategory::VideoCompressor) >= 0;
}

bool TVideoCapture::SetAudioCompressor(const std::string &displayName)
{
    TearDownGraph();
    if (list(DeviceCategory::AudioCompressor).empty())
        enumerate(DeviceCategory::AudioCompressor);
    selection(DeviceCategory::AudioCompressor) = findDevice(list(DeviceCategory::AudioCompressor), displayName);
    return selection(DeviceCategory::AudioCompressor) >= 0;
}

std::vector<TVideoFormat> TVideoCapture::videoFormats() const
{
    const TCapDeviceInfo *device = selected(DeviceCategory::VideoInput);
    if (!device || !device->handle)
        return {};
    std::vector<TVideoFormat> formats = device->handle->videoFormats();
    // A DV device decodes to the one size its resolution selects.
    for (TVideoFormat &f : formats)
        if (media::subtypeName(f.subType) == "dvsd") {
            // Only width, height and bit count are replaced; the subtype and other fields stay as
            // the device reports them.
            const TVideoFormat size = dvVideoFormat(DVResolution);
            f.width = size.width;
            f.height = size.height;
            f.bitCount = size.bitCount;
        }
    return formats;
}

std::vector<TAudioFormat> TVideoCapture::audioFormats() const
{
    const TCapDeviceInfo *device = selected(DeviceCategory::AudioInput);
    return device && device->handle ? device->handle->audioFormats() : std::vector<TAudioFormat>{};
}

int TVideoCapture::GetVideoFormatCount() const
{
    return static_cast<int>(videoFormats().size());
}

bool TVideoCapture::GetVideoFormatAt(int index, TVideoFormat &format) const
{
    const auto formats = videoFormats();
    if (index < 0 || index >= static_cast<int>(formats.size()))
        return false;
    format = formats[static_cast<size_t>(index)];
    return true;
}

bool TVideoCapture::GetVideoFormat(TVideoFormat &format) const
{
    // With no format chosen (-1) the first one is reported, so this fails only when the device
    // offers none.
    return GetVideoFormatAt(m_videoFormatIndex < 0 ? 0 : m_videoFormatIndex, format);
}

bool TVideoCapture::SetVideoFormatIndex(int index)
{
    if (index < 0 || index >= GetVideoFormatCount())
        return false;
    // Choosing the current index again does not rebuild the graph.
    if (index != m_videoFormatIndex) {
        m_videoFormatIndex = index;
        rebuildAfterChange();
    }
    return true;
}

bool TVideoCapture::SetVideoFormat(const TVideoFormat &format)
{
    TVideoFormat current;
    // The current mode is checked first so that a match costs no rebuild. Otherwise the first
    // listed format with the same mode is chosen.
    if (GetVideoFormat(current) && current.sameMode(format))
        return true;
    const auto formats = videoFormats();
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i].sameMode(format))
            return SetVideoFormatIndex(static_cast<int>(i));
    return false;
}

int TVideoCapture::GetAudioFormatCount() const
{
    return static_cast<int>(audioFormats().size());
}

bool TVideoCapture::GetAudioFormatAt(int index, TAudioFormat &format) const
{
    const auto formats = audioFormats();
    if (index < 0 || index >= static_cast<int>(formats.size()))
        return false;
    format = formats[static_cast<size_t>(index)];
    return true;
}

bool TVideoCapture::GetAudioFormat(TAudioFormat &format) const
{
    return GetAudioFormatAt(m_audioFormatIndex < 0 ? 0 : m_audioFormatIndex, format);
}

bool TVideoCapture::SetAudioFormatIndex(int index)
{
    if (index < 0 || index >= GetAudioFormatCount())
        return false;
    if (index != m_audioFormatIndex) {
        m_audioFormatIndex = index;
        rebuildAfterChange();
    }
    return true;
}

bool TVideoCapture::SetAudioFormat(const TAudioFormat &format)
{
    TAudioFormat current;
    if (GetAudioFormat(current) && current.sameMode(format))
        return true;
    const auto formats = audioFormats();
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i].sameMode(format))
            return SetAudioFormatIndex(static_cast<int>(i));
    return false;
}

// A new mode takes effect in a new graph; a running preview continues in it.
void TVideoCapture::rebuildAfterChange()
{
    if (!m_graph)
        return;
    // The flag is read before TearDownGraph clears it.
    const bool wasPreviewing = m_previewing;
    TearDownGraph();
    if (wasPreviewing)
        StartPreview();
}

bool TVideoCapture::DialogOffered(DialogKind) const
{
    // No property dialogs are offered: both calls return false.
    return false;
}
bool TVideoCapture::ShowDialog(DialogKind)
{
    return false;
}

bool TVideoCapture::GraphBuilt() const
{
    return m_graph != nullptr;
}

bool TVideoCapture::BuildGraph()
{
    if (m_graph)
        return true;
    if (!ensureBackend())
        return false;
    // A graph still stopping may hold the device the new one opens.
    for (std::thread &retiring : m_retiring)
        retiring.join();
    m_retiring.clear();
    GraphRequest request;
    if (const TCapDeviceInfo *d = selected(DeviceCategory::VideoInput))
        request.video = d->handle;
    if (const TCapDeviceInfo *d = selected(DeviceCategory::AudioInput))
        request.audio = d->handle;
    if (const TCapDeviceInfo *d = selected(DeviceCategory::VideoCompressor))
        request.videoCompressor = d->handle;
    if (const TCapDeviceInfo *d = selected(DeviceCategory::AudioCompressor))
        request.audioCompressor = d->handle;
    // The mode fields count only when haveVideoMode or haveAudioMode is set, which fails only when
    // the device lists no formats.
    if (request.video)
        request.haveVideoMode = GetVideoFormat(request.videoMode);
    if (request.audio)
        request.haveAudioMode = GetAudioFormat(request.audioMode);
    request.wantBitmaps = WantBitmaps;
    request.wantAudio = WantAudio;
    request.wantDVAudio = WantDVAudio;
    request.wantAudioPreview = WantAudioPreview;
    request.wantPreview = WantPreview;
    // After a finished capture, m_captureDone keeps later graphs from writing the file again until
    // ApplyGraphConfig clears it.
    request.wantCapture = WantCapture && !m_captureDone;
    request.pixelFormat = BitmapPixelFormat;
    request.dvResolution = DVResolution;
    request.useFrameRate = UseFrameRate;
    request.frameRate = FrameRate;
    // The temporary or final name in use must be set and pass staysInside. Both failures are fatal
    // reports, so the admin build throws.
    if (request.wantCapture) {
        const std::string &name = UseTempFile ? TempCaptureFileName : CaptureFileName;
        if (name.empty()) {
            reportError("Capture filename required!", kErrorFail, true);
            return false;
        }
        if (!staysInside(name)) {
            reportError("Capture filename must stay in the program folder: " + name, kErrorFail, true);
            return false;
        }
        request.captureFile = underProgramFolder(name);
    }
    // Only the booth build with deltmp set asks the graph to delete an old capture file.
    request.deleteOldCaptureFile = m_build == Build::Booth && deltmp;
    request.doPreallocFile = DoPreallocFile;
    request.preallocMegabytes = PreallocFileSize;
    request.videoCompressorState = m_videoCompressorState;

    GraphHooks hooks;
    hooks.owner = this;
    // Each build takes a new generation, so late events from earlier graphs fail the check in
    // frameGrabbed and graphError.
    hooks.generation = ++m_generation;
    hooks.slot = m_slot;
    m_slot->wantFrame = false;
    // When buildCaptureGraph returns null, the object stays without a graph and false is returned;
    // the generation has still advanced.
    m_graph = buildCaptureGraph(request, hooks);
    return m_graph != nullptr;
}

void TVideoCapture::TearDownGraph()
{
    if (!m_graph)
        return;
    // Stopping a pipeline can take seconds (a device that does not answer, a capture
    // file waiting for its end of stream): the graph stops and goes on a thread of its
    // own, so the booth's UI thread never waits for it.
    m_retiring.emplace_back([graph = std::shared_ptr<Graph>(std::move(m_graph))] {
        long code = 0;
        graph->stop(code);
    });
    ++m_generation; // frames posted by the old graph are not ours any more
    m_slot->wantFrame = false;
    m_previewing = false;
    m_capturing = false;
}

bool TVideoCapture::StartPreview()
{
    if (!m_graph && !BuildGraph())
        return false;
    // A graph that is already running is left alone and counts as success.
    if (m_previewing || m_capturing)
        return true;
    {
        std::lock_guard lock(m_slot->mutex);
        // anyFrame is cleared under the slot mutex so that graphError can tell a graph that failed
        // before its first frame from one that lost its device.
        m_slot->anyFrame = false;
    }
    long code = 0;
    if (!m_graph->run(code)) {
        reportError("Error %x: Cannot run preview graph!", code, false);
        return false;
    }
    // A graph that only captures sets m_capturing without m_previewing, and starting a capture
    // also starts the time-limit timer.
    m_previewing = m_graph->hasPreview();
    m_capturing = m_graph->writesFile();
    if (m_capturing) {
        m_captureStartMs = QDateTime::currentMSecsSinceEpoch();
        m_progressTimer.start();
    }
    emit OnStartPreview();
    return true;
}

bool TVideoCapture::StopPreview()
{
    if (!m_graph)
        return false;
    // The flags are cleared even when stop fails, and a capture that was running still has its
    // temporary file copied.
    const bool wasCapturing = m_capturing;
    long code = 0;
    const bool stopped = m_graph->stop(code);
    m_previewing = false;
    m_capturing = false;
    m_slot->wantFrame = false;
    if (!stopped)
        reportError("Error %x: Cannot stop preview graph!", code, false);
    if (wasCapturing)
        finishCapture();
    return stopped;
}

bool TVideoCapture::StopCapture()
{
    if (!m_graph)
        return false;
    const bool wasCapturing = m_capturing;
    long code = 0;
    const bool stopped = m_graph->stop(code);
    m_previewing = false;
    m_capturing = false;
    m_slot->wantFrame = false;
    if (!stopped)
        reportError("Error %x: Cannot stop graph!", code, false);
    if (wasCapturing) {
        finishCapture();
        // The file is complete: a preview started after this runs without capturing.
        m_captureDone = true;
        // Dropping the graph means the next StartPreview must build a new one.
        TearDownGraph();
    }
    // OnStopCapture fires even when no capture was running.
    emit OnStopCapture();
    return stopped;
}

void TVideoCapture::finishCapture()
{
    // The copy runs only when a temporary file is in use, a final name is set and both names pass
    // staysInside, and, in the booth build, only with deltmp set.
    if (!UseTempFile || CaptureFileName.empty() || (m_build == Build::Booth && !deltmp) ||
        !staysInside(CaptureFileName) || !staysInside(TempCaptureFileName))
        return;
    const fs::path temp = underProgramFolder(TempCaptureFileName);
    const fs::path target = underProgramFolder(CaptureFileName);
    std::error_code ec;
    // The temporary file is removed only after a successful copy. Errors are ignored and leave it
    // in place.
    fs::copy_file(temp, target, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::remove(temp, ec);
}

void TVideoCapture::progressTick()
{
    if (!m_capturing) {
        m_progressTimer.stop();
        return;
    }
    const qint64 elapsedMs = QDateTime::currentMSecsSinceEpoch() - m_captureStartMs;
    // elapsedMs / 1000 truncates, so a TimeLimit of 10 stops at the first tick from 10000 ms on,
    // up to 100 ms late.
    if (UseTimeLimit && elapsedMs / 1000 >= TimeLimit) {
        StopCapture();
        // StopCapture has torn the graph down, so StartPreview builds a new one, without capture
        // since m_captureDone is set.
        if (WantPreview)
            StartPreview();
        return;
    }
}

bool TVideoCapture::GrabFrame()
{
    // Arming needs a running graph with a grabber and WantBitmaps. frameGrabbed re-arms after each
    // delivered frame, so frames keep coming until the flag is cleared.
    const bool armed = m_graph && m_graph->hasGrabber() && WantBitmaps && (m_previewing || m_capturing);
    m_slot->wantFrame = armed;
    return armed;
}

void TVideoCapture::frameGrabbed(unsigned generation)
{
    if (generation != m_generation)
        return;
    try {
        TCapturedBitmap bitmap;
        {
            std::lock_guard lock(m_slot->mutex);
            // Returning here skips the re-arming below, so an unusable layout stops further grabs.
            if (m_slot->bitCount == 0)
                return; // not a layout a bitmap can take
            // The buffer is converted while the lock is held, and the signal is sent only after
            // the lock is released.
            bitmap = toBitmap(m_slot->buffer, m_slot->width, m_slot->height, m_slot->stride, m_slot->bitCount);
        }
        if (!bitmap.empty())
            emit OnBitmapGrabbed(bitmap);
        m_slot->wantFrame = true;
    } catch (...) {
        // A frame that cannot be handed over is dropped; the next one may succeed.
    }
}

void TVideoCapture::graphError(unsigned generation, const std::string &message, long code)
{
    // Errors from a torn-down graph are ignored, as is any error arriving once no graph exists.
    if (generation != m_generation || !m_graph)
        return;
    bool anyFrame;
    {
        std::lock_guard lock(m_slot->mutex);
        anyFrame = m_slot->anyFrame;
    }
    addtolog("web camera: " + message);
    const bool wasCapturing = m_capturing;
    TearDownGraph();
    if (wasCapturing)
        emit OnStopCapture();
    // anyFrame decides between OnDeviceLost and a run error.
    if (anyFrame) {
        emit OnDeviceLost();
    } else {
        // The graph failed before its first frame: it never ran.
        reportError("Error %x: Cannot run preview graph!", code, false);
    }
}

TCapturedBitmap TVideoCapture::LastFrame() const
{
    std::lock_guard lock(m_slot->mutex);
    // lastWanted is set on every call, under the same lock that guards the frame fields. While
    // lastBitCount is 0, an empty bitmap is returned.
    m_slot->lastWanted = true;
    if (m_slot->lastBitCount == 0)
        return {};
    return toBitmap(m_slot->lastBuffer, m_slot->lastWidth, m_slot->lastHeight, m_slot->lastStride,
                    m_slot->lastBitCount);
}

void TVideoCapture::ApplyGraphConfig(const TGraphConfig &config)
{
    TearDownGraph();
    // A new configuration may capture again, so the done flag is cleared.
    m_captureDone = false;

    UseTempFile = config.UseTempFile;
    WantBitmaps = config.WantBitmaps;
    DoPreallocFile = config.DoPreallocFile;
    // Only the admin build may capture to a file; the booth build always gets false.
    WantCapture = m_build == Build::Admin ? config.WantCapture : false;
    WantPreview = config.WantPreview;
    WantDVAudio = config.WantDVAudio;
    WantAudio = config.WantAudio;
    WantAudioPreview = config.WantAudioPreview;
    PreallocFileSize = config.PreallocFileSize;
    DVResolution = config.DVResolution;
    BitmapPixelFormat = config.PixelFormat;
    // Empty names in the config leave the current file names unchanged.
    if (!config.CaptureFileName.empty())
        CaptureFileName = config.CaptureFileName;
    if (!config.TempCaptureFileName.empty())
        TempCaptureFileName = config.TempCaptureFileName;

    for (DeviceCategory c : {DeviceCategory::VideoInput, DeviceCategory::AudioInput, DeviceCategory::VideoCompressor,
                             DeviceCategory::AudioCompressor})
        enumerate(c);
    // Selections come from the config by name after a fresh enumeration, replacing whatever
    // enumerate kept.
    selection(DeviceCategory::VideoInput) = findDevice(list(DeviceCategory::VideoInput), config.VCapSource);
    selection(DeviceCategory::AudioInput) = findDevice(list(DeviceCategory::AudioInput), config.ACapSource);
    selection(DeviceCategory::AudioCompressor) = findDevice(list(DeviceCategory::AudioCompressor), config.AComp);
    selection(DeviceCategory::VideoCompressor) = findDevice(list(DeviceCategory::VideoCompressor), config.VComp);
    m_videoFormatIndex = GetVideoFormatCount() > 0 ? 0 : -1;
    m_audioFormatIndex = GetAudioFormatCount() > 0 ? 0 : -1;
    // Saved compressor state is applied only if its compressor was found.
    m_videoCompressorState =
        selection(DeviceCategory::VideoCompressor) >= 0 ? config.VCompState : std::vector<uint8_t>{};

    // The modes are matched after the format indexes reset. No graph exists at this point, so a
    // changed index does not rebuild anything.
    SetAudioFormat(config.ACapMode);
    SetVideoFormat(config.VCapMode);

    // The preview starts only when WantPreview is set and the graph builds; OnChangeDevice fires
    // either way.
    if (WantPreview && BuildGraph())
        StartPreview();
    emit OnChangeDevice();
}

void TVideoCapture::GetGraphConfig(TGraphConfig &config) const
{
    // Reset comes first so that fields this method does not set keep their defaults.
    config.Reset();
    config.WantBitmaps = WantBitmaps;
    config.WantCapture = WantCapture;
    config.WantPreview = WantPreview;
    config.WantDVAudio = WantDVAudio;
    config.WantAudio = WantAudio;
    config.WantAudioPreview = WantAudioPreview;
    config.DoPreallocFile = DoPreallocFile;
    config.UseTempFile = UseTempFile;
    config.PreallocFileSize = PreallocFileSize;
    config.TempCaptureFileName = TempCaptureFileName;
    config.CaptureFileName = CaptureFileName;
    config.DVResolution = DVResolution;
    config.PixelFormat = BitmapPixelFormat;
    config.VCapSource = VideoDevice();
    config.ACapSource = AudioDevice();
    config.AComp = AudioCompressor();
    config.VComp = VideoCompressor();
    TAudioFormat audio;
    // The modes are written only when a format exists; otherwise Reset's values stay.
    if (GetAudioFormat(audio)) {
        config.ACapMode.subType = audio.subType;
        config.ACapMode.samplesPerSec = audio.samplesPerSec;
        config.ACapMode.avgBytesPerSec = audio.avgBytesPerSec;
        config.ACapMode.sampleSize = audio.sampleSize;
        config.ACapMode.channels = audio.channels;
    }
    TVideoFormat video;
    if (GetVideoFormat(video)) {
        config.VCapMode.subType = video.subType;
        config.VCapMode.width = video.width;
        config.VCapMode.height = video.height;
        config.VCapMode.bitCount = video.bitCount;
    }
    config.VCompState = m_videoCompressorState;
}

} // namespace velano
