#pragma once

#include "video_bitmap.h"
#include "video_config.h"
#include "video_devices.h"
#include "video_format.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velano {

struct GraphHooks;

// A fatal error of the admin build's graph set-up (the booth's build reports instead).
struct EVideoCaptureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The name of the test device offered when VELANO_VIDEO_TEST=1.
inline constexpr const char *kTestCameraName = "Velano Test Camera";

// The web camera: one capture graph for a video device, optionally with an audio input,
// encoders and capture to an AVI file. Frames of the preview are handed out one at a time
// as 24-bit bitmaps (OnBitmapGrabbed) after GrabFrame; everything is fired on the thread
// that owns the object, the streaming thread only copies the frame and posts.
class TVideoCapture : public QObject {
    Q_OBJECT
public:
    // The booth reports errors through OnErrorEvent and abandons a graph build; the admin
    // program gets OnErrorMessage and an EVideoCaptureError for the fatal ones.
    enum class Build { Booth, Admin };
    // Dialog kinds of ShowDialog; no device offers any here.
    enum class DialogKind {
        VideoFormat,
        VideoSource,
        VideoDisplay,
        VideoCaptureFilter,
        VideoCrossbar,
        TvTuner,
        AudioCaptureFilter,
        AudioCrossbar,
        TvAudio,
        VideoCapturePin,
        VideoPreviewPin,
        AudioCapturePin,
        VideoCompressor,
        AudioCompressor
    };

    explicit TVideoCapture(Build build = Build::Booth, QObject *parent = nullptr);
    ~TVideoCapture() override;

    // Replaces the system's device lists (tests); the lists are enumerated again.
    void setDeviceSource(std::unique_ptr<DeviceSource> source);

    // Published properties, with the values they take after creation.
    TDVResolution DVResolution = TDVResolution::dvrDontWorry;
    bool WantBitmaps = true;
    TPixelFormat BitmapPixelFormat = TPixelFormat::pf24bit;
    bool WantAudio = true;
    bool WantDVAudio = true;
    bool WantAudioPreview = true;
    bool WantPreview = true;
    bool WantCapture = true;
    bool UseFrameRate = false;
    double FrameRate = 25.0;
    std::string CaptureFileName = "capture.avi"; // relative names are under the program folder
    std::string TempCaptureFileName = "captemp.avi";
    bool UseTempFile = false;
    bool UseTimeLimit = false;
    int TimeLimit = 30; // seconds
    bool deltmp = true; // booth build: delete an old capture file first and the temporary one after copying
    bool DoPreallocFile = false;
    uint32_t PreallocFileSize = 1; // megabytes

    // Creates the graph objects once and enumerates the four lists; true when a video
    // input device exists.
    bool InitGraph();
    std::vector<std::string> VideoDeviceNames(bool refresh);
    std::vector<std::string> AudioDeviceNames(bool refresh);
    std::vector<std::string> VideoCompressorNames(bool refresh);
    std::vector<std::string> AudioCompressorNames(bool refresh);
    const std::vector<TCapDeviceInfo> &devices(DeviceCategory category) const;

    // Chooses devices by display name; an unknown name (or "") chooses none. The graph is
    // torn down; false when the name was not found.
    bool SetVideoDevice(const std::string &displayName);
    bool SetAudioDevice(const std::string &displayName);
    bool SetVideoCompressor(const std::string &displayName);
    bool SetAudioCompressor(const std::string &displayName);
    std::string VideoDevice() const;
    std::string AudioDevice() const;
    std::string VideoCompressor() const;
    std::string AudioCompressor() const;

    // Builds the complete graph from the settings and the chosen devices (when not built).
    // The booth's build reports failures and returns false; the admin's may throw.
    bool BuildGraph();
    void TearDownGraph();
    bool GraphBuilt() const;
    bool StartPreview();
    bool StopPreview();
    bool StopCapture();
    bool Previewing() const { return m_previewing; }
    bool Capturing() const { return m_capturing; }

    // Arms the grabber: true when a grabber exists, bitmaps are wanted and the graph runs.
    bool GrabFrame();

    bool GetVideoFormat(TVideoFormat &format) const;
    int GetVideoFormatCount() const;
    bool GetVideoFormatAt(int index, TVideoFormat &format) const;
    bool SetVideoFormatIndex(int index);
    bool SetVideoFormat(const TVideoFormat &format);
    int CurrentVideoFormatIndex() const { return m_videoFormatIndex; }
    bool GetAudioFormat(TAudioFormat &format) const;
    int GetAudioFormatCount() const;
    bool GetAudioFormatAt(int index, TAudioFormat &format) const;
    bool SetAudioFormatIndex(int index);
    bool SetAudioFormat(const TAudioFormat &format);

    // Device dialogs do not exist on this platform: none is offered, none opens.
    bool DialogOffered(DialogKind kind) const;
    bool ShowDialog(DialogKind kind);

    void ApplyGraphConfig(const TGraphConfig &config);
    void GetGraphConfig(TGraphConfig &config) const;

    // The most recent preview frame (empty before the first), for a live picture on screen.
    TCapturedBitmap LastFrame() const;

signals:
    void OnDeviceLost();
    void OnChangeDevice();
    void OnStopCapture();
    void OnStartPreview();
    void OnBitmapGrabbed(const velano::TCapturedBitmap &CapturedImage);
    // Booth build: the unformatted text ("Error %x: ...") and the error code.
    void OnErrorEvent(const std::string &szMsg, long hr);
    // Admin build: the formatted text, for a message box captioned "DirectShow - Capture".
    void OnErrorMessage(const std::string &caption, const std::string &text);

public:
    class Graph; // the backend's graph; streaming-thread hand-over goes through FrameSlot
    // Shared between the streaming thread and this object: the want-frame flag and the
    // copied frame, guarded by a mutex.
    struct FrameSlot {
        std::atomic<bool> wantFrame{false};
        std::mutex mutex;
        std::vector<uint8_t> buffer;
        int width = 0, height = 0, stride = 0, bitCount = 0; // bitCount 0: not an RGB layout
        std::vector<uint8_t> lastBuffer;                     // the latest preview frame
        int lastWidth = 0, lastHeight = 0, lastStride = 0, lastBitCount = 0;
        bool lastWanted = true; // the next preview frame is kept for LastFrame
        bool anyFrame = false;  // a frame arrived since the graph started
    };

    // Reports an error as the build does; fatal ones raise in the admin build.
    void reportError(const std::string &text, long code, bool fatal);

private:
    bool ensureBackend();
    void enumerate(DeviceCategory category);
    std::vector<std::string> names(DeviceCategory category, bool refresh);
    std::vector<TCapDeviceInfo> &list(DeviceCategory category);
    int &selection(DeviceCategory category);
    const TCapDeviceInfo *selected(DeviceCategory category) const;
    std::vector<TVideoFormat> videoFormats() const;
    std::vector<TAudioFormat> audioFormats() const;
    void rebuildAfterChange();

    // On this object's thread, posted by the streaming thread.
    void frameGrabbed(unsigned generation);
    void graphError(unsigned generation, const std::string &message, long code);
    void progressTick();
    void finishCapture();

    Build m_build;
    std::unique_ptr<DeviceSource> m_source;
    bool m_initialised = false;
    std::vector<TCapDeviceInfo> m_lists[4];
    int m_selected[4] = {-1, -1, -1, -1};
    int m_videoFormatIndex = -1;
    int m_audioFormatIndex = -1;
    std::vector<uint8_t> m_videoCompressorState;

    std::unique_ptr<Graph> m_graph;
    // Graphs being stopped off the caller's thread; joined before the control goes.
    std::vector<std::thread> m_retiring;
    std::shared_ptr<FrameSlot> m_slot;
    unsigned m_generation = 0;
    bool m_previewing = false;
    bool m_capturing = false;
    bool m_captureDone = false; // a capture ended: the preview restarts without capturing
    QTimer m_progressTimer;
    qint64 m_captureStartMs = 0;

    friend struct GraphHooks;
};

// The system's devices (GStreamer's device monitor and encoder registry, plus the test
// device when VELANO_VIDEO_TEST=1); empty lists when built without GStreamer.
std::unique_ptr<DeviceSource> makeSystemDeviceSource();

} // namespace velano
