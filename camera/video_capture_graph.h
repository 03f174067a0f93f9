#pragma once
// Between the capture control and its backend (GStreamer, or none).

#include "video_capture.h"

#include <filesystem>

namespace velano {

// What a graph is built from: the control's settings at build time and its chosen devices.
struct GraphRequest {
    std::shared_ptr<DeviceHandle> video, audio, videoCompressor, audioCompressor;
    bool haveVideoMode = false;
    TVideoFormat videoMode;
    bool haveAudioMode = false;
    TAudioFormat audioMode;
    bool wantBitmaps = true, wantAudio = true, wantDVAudio = true, wantAudioPreview = true;
    bool wantPreview = true, wantCapture = true;
    TPixelFormat pixelFormat = TPixelFormat::pf24bit;
    TDVResolution dvResolution = TDVResolution::dvrDontWorry;
    bool useFrameRate = false;
    double frameRate = 25.0;
    std::filesystem::path captureFile; // empty: no capture file named
    bool deleteOldCaptureFile = false;
    bool doPreallocFile = false;
    uint32_t preallocMegabytes = 0;
    std::vector<uint8_t> videoCompressorState;
};

class TVideoCapture::Graph {
public:
    virtual ~Graph() = default;
    // Runs the graph; false with an error code when it cannot.
    virtual bool run(long &code) = 0;
    // Stops the graph, finishing the capture file first when one is written.
    virtual bool stop(long &code) = 0;
    virtual bool hasGrabber() const = 0;
    virtual bool hasPreview() const = 0;
    virtual bool writesFile() const = 0;
};

// The hooks a backend's streaming thread uses; each posts to the control's thread.
struct GraphHooks {
    TVideoCapture *owner = nullptr;
    unsigned generation = 0;
    std::shared_ptr<TVideoCapture::FrameSlot> slot;
    void postFrameGrabbed() const;
    void postError(const std::string &message, long code) const;
};

// Initialises the backend once; false when it cannot work at all.
bool initCaptureBackend();
// Builds a graph, reporting every failure through owner.reportError; nullptr when the
// build was abandoned.
std::unique_ptr<TVideoCapture::Graph> buildCaptureGraph(const GraphRequest &request, const GraphHooks &hooks);

// Error codes reported with the texts when the backend gives none.
inline constexpr long kErrorFail = static_cast<long>(0x80004005L);

} // namespace velano
