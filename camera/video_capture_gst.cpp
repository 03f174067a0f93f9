// The capture graph on GStreamer: device monitor for the device lists, caps as video
// modes, an appsink as the frame grabber, avimux + filesink for capture to a file.
#include "video_capture_graph.h"

#include "text.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velano {
namespace fs = std::filesystem;

namespace {

// Owning references to GStreamer objects.
struct ObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            gst_object_unref(object);
    }
};
// GstPtr adopts exactly one reference and drops it on destruction, so it should wrap calls that
// hand back a new reference, such as gst_element_get_bus or gst_device_monitor_new. Code that only
// borrows an object takes its own reference first, as MonitoredDevice does.
template <typename T> using GstPtr = std::unique_ptr<T, ObjectUnref>;

struct CapsUnref {
    void operator()(GstCaps *caps) const
    {
        if (caps)
            gst_caps_unref(caps);
    }
};
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;

struct SampleUnref {
    void operator()(GstSample *sample) const
    {
        if (sample)
            gst_sample_unref(sample);
    }
};
using SamplePtr = std::unique_ptr<GstSample, SampleUnref>;

struct MessageUnref {
    void operator()(GstMessage *message) const
    {
        if (message)
            gst_message_unref(message);
    }
};
using MessagePtr = std::unique_ptr<GstMessage, MessageUnref>;

// Raw video layouts: GStreamer format, the subtype and the bits per pixel of the mode.
struct RawLayout {
    const char *gstFormat;
    const char *fourcc; // nullptr: an RGB subtype
    // Bits per pixel as the mode stores them. RGB15 keeps 15 here and is widened to 16 only in the
    // reported bitCount.
    int bits;
};
// Both lookups, caps to mode and mode to caps, take the first entry that matches, so each
// GStreamer format and each subtype should appear only once in this table.
constexpr RawLayout kRawLayouts[] = {
    {"YUY2", "YUY2", 16}, {"UYVY", "UYVY", 16},  {"YVYU", "YVYU", 16},   {"I420", "I420", 12},
    {"YV12", "YV12", 12}, {"NV12", "NV12", 12},  {"NV21", "NV21", 12},   {"GRAY8", "Y800", 8},
    {"BGR", nullptr, 24}, {"BGRx", nullptr, 32}, {"RGB16", nullptr, 16}, {"RGB15", nullptr, 15},
};

// A fourcc gives a fourcc subtype; otherwise the RGB subtype is chosen by bit count. For example,
// BGRx gives subtypeRgb(32).
MediaGuid rawSubtype(const RawLayout &layout)
{
    if (layout.fourcc)
        return MediaGuid::fromFourCC(layout.fourcc);
    return media::subtypeRgb(layout.bits);
}

// Compressed streams a device may deliver, with their subtypes.
struct CodedLayout {
    const char *caps;
    const char *fourcc;
};
constexpr CodedLayout kCodedLayouts[] = {{"image/jpeg", "MJPG"}, {"video/x-h264", "H264"}, {"video/x-dv", "dvsd"}};

// ok is true only when the structure maps to a known raw layout or coded stream. Otherwise the
// partly filled format is returned and callers must ignore it. A width or height given as a range
// or list fails gst_structure_get_int, so the structure is skipped.
TVideoFormat videoFormatFromStructure(const GstStructure *s, bool &ok)
{
    ok = false;
    TVideoFormat f;
    int width = 0, height = 0;
    if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
        return f;
    f.majorType = media::majorVideo();
    f.formatType = media::formatVideoInfo();
    // Negative sizes are taken as their magnitude, so the mode always carries positive dimensions.
    f.width = std::abs(width);
    f.height = std::abs(height);
    const std::string name = gst_structure_get_name(s);
    if (name == "video/x-raw") {
        const char *format = gst_structure_get_string(s, "format");
        if (!format)
            return f;
        for (const RawLayout &layout : kRawLayouts) {
            if (std::strcmp(layout.gstFormat, format) == 0) {
                f.subType = rawSubtype(layout);
                f.bitCount = layout.bits == 15 ? 16 : layout.bits;
                f.fixedSizeSamples = true;
                // The byte size of one uncompressed frame. For example, 640x480 YUY2 gives
                // 640*480*16/8 = 614400, and I420 at the same size gives 460800.
                f.sampleSize = static_cast<uint32_t>(f.width * f.height * layout.bits / 8);
                ok = true;
                return f;
            }
        }
        return f;
    }
    // Coded streams get no fixed sample size and a nominal 24-bit count. Only H264 is marked as
    // temporally compressed.
    for (const CodedLayout &coded : kCodedLayouts) {
        if (name == coded.caps) {
            f.subType = MediaGuid::fromFourCC(coded.fourcc);
            f.bitCount = 24;
            f.temporalCompression = name == "video/x-h264";
            ok = true;
            return f;
        }
    }
    return f;
}

// Gives one entry per caps structure that maps, keeps the order of first occurrence and drops
// equal duplicates. Null caps give an empty list.
std::vector<TVideoFormat> videoFormatsFromCaps(GstCaps *caps)
{
    std::vector<TVideoFormat> formats;
    if (!caps)
        return formats;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        bool ok = false;
        const TVideoFormat f = videoFormatFromStructure(gst_caps_get_structure(caps, i), ok);
        if (ok && std::find(formats.begin(), formats.end(), f) == formats.end())
            formats.push_back(f);
    }
    return formats;
}

// Only audio/x-raw structures with a fixed format, rate and channel count are listed, and
// duplicates are dropped.
std::vector<TAudioFormat> audioFormatsFromCaps(GstCaps *caps)
{
    std::vector<TAudioFormat> formats;
    if (!caps)
        return formats;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure *s = gst_caps_get_structure(caps, i);
        if (std::string(gst_structure_get_name(s)) != "audio/x-raw")
            continue;
        int rate = 0, channels = 0;
        const char *format = gst_structure_get_string(s, "format");
        if (!format || !gst_structure_get_int(s, "rate", &rate) || !gst_structure_get_int(s, "channels", &channels))
            continue;
        // An unrecognised format string maps to GST_AUDIO_FORMAT_UNKNOWN, and the structure is
        // skipped.
        const GstAudioFormatInfo *info = gst_audio_format_get_info(gst_audio_format_from_string(format));
        if (!info || GST_AUDIO_FORMAT_INFO_FORMAT(info) == GST_AUDIO_FORMAT_UNKNOWN)
            continue;
        TAudioFormat f;
        f.majorType = media::majorAudio();
        f.formatType = media::formatWaveFormatEx();
        f.subType = GST_AUDIO_FORMAT_INFO_IS_FLOAT(info) ? media::subtypeIeeeFloat() : media::subtypePcm();
        f.fixedSizeSamples = true;
        f.samplesPerSec = rate;
        f.channels = channels;
        f.bitsPerSample = GST_AUDIO_FORMAT_INFO_WIDTH(info);
        // sampleSize is the size of one frame across all channels. For example, S16LE stereo at
        // 48000 Hz gives 2*16/8 = 4 bytes and avgBytesPerSec 192000.
        f.sampleSize = static_cast<uint32_t>(channels * f.bitsPerSample / 8);
        f.avgBytesPerSec = rate * static_cast<int>(f.sampleSize);
        if (std::find(formats.begin(), formats.end(), f) == formats.end())
            formats.push_back(f);
    }
    return formats;
}

// The caps that select a video mode on the device's side.
CapsPtr capsForVideoMode(const TVideoFormat &mode)
{
    // Reverses the table lookup: the first raw layout whose subtype equals the mode's subtype
    // supplies the GStreamer format name. The caps fix format and size but leave the frame rate
    // open.
    for (const RawLayout &layout : kRawLayouts)
        if (rawSubtype(layout) == mode.subType)
            return CapsPtr(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, layout.gstFormat, "width",
                                               G_TYPE_INT, mode.width, "height", G_TYPE_INT, mode.height, nullptr));
    for (const CodedLayout &coded : kCodedLayouts)
        if (MediaGuid::fromFourCC(coded.fourcc) == mode.subType) {
            // DV caps carry no size, so any DV stream the device offers is accepted.
            if (std::strcmp(coded.fourcc, "dvsd") == 0)
                return CapsPtr(gst_caps_new_empty_simple(coded.caps));
            return CapsPtr(gst_caps_new_simple(coded.caps, "width", G_TYPE_INT, mode.width, "height", G_TYPE_INT,
                                               mode.height, nullptr));
        }
    // A subtype that neither table knows yields no caps, and buildVideoSource treats that as
    // failure.
    return nullptr;
}

CapsPtr capsForAudioMode(const TAudioFormat &mode)
{
    // Only rate and channel count are constrained, not the sample format. A non-positive value
    // gives null caps, and the capsfilter then passes anything.
    if (mode.channels <= 0 || mode.samplesPerSec <= 0)
        return nullptr;
    return CapsPtr(gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, mode.samplesPerSec, "channels", G_TYPE_INT,
                                       mode.channels, nullptr));
}

// ---- Devices ----

// Something that can make the element of a device.
class ElementMaker : public DeviceHandle {
public:
    // Returns a new element that the caller must add to a bin, or nullptr when it cannot be made.
    virtual GstElement *createElement() const = 0;
};

class MonitoredDevice final : public ElementMaker {
public:
    // Takes its own reference because monitor() frees the device list, with its references, right
    // after wrapping each device.
    explicit MonitoredDevice(GstDevice *device) : m_device(GST_DEVICE(gst_object_ref(device))) {}
    GstElement *createElement() const override { return gst_device_create_element(m_device.get(), nullptr); }
    // The caps are queried from the device on every call rather than cached.
    std::vector<TVideoFormat> videoFormats() const override
    {
        CapsPtr caps(gst_device_get_caps(m_device.get()));
        return videoFormatsFromCaps(caps.get());
    }
    std::vector<TAudioFormat> audioFormats() const override
    {
        CapsPtr caps(gst_device_get_caps(m_device.get()));
        return audioFormatsFromCaps(caps.get());
    }

private:
    GstPtr<GstDevice> m_device;
};

// The test device: a live test picture in a few fixed modes.
class TestCamera final : public ElementMaker {
public:
    // is-live makes the test source behave as a live source that produces frames in real time.
    GstElement *createElement() const override
    {
        GstElement *source = gst_element_factory_make("videotestsrc", nullptr);
        if (source)
            g_object_set(source, "is-live", TRUE, nullptr);
        return source;
    }
    std::vector<TVideoFormat> videoFormats() const override
    {
        CapsPtr caps(gst_caps_from_string("video/x-raw,format=YUY2,width=640,height=480;"
                                          "video/x-raw,format=YUY2,width=320,height=240;"
                                          "video/x-raw,format=YUY2,width=1280,height=720;"
                                          "video/x-raw,format=BGR,width=640,height=480"));
        return videoFormatsFromCaps(caps.get());
    }
};

class Encoder final : public ElementMaker {
public:
    // Keeps only the factory name, so each createElement call makes a fresh encoder instance.
    explicit Encoder(std::string factory) : m_factory(std::move(factory)) {}
    GstElement *createElement() const override { return gst_element_factory_make(m_factory.c_str(), nullptr); }

private:
    std::string m_factory;
};

class GstDeviceSource final : public DeviceSource {
public:
    std::vector<FoundDevice> enumerate(DeviceCategory category) override
    {
        std::vector<FoundDevice> found;
        switch (category) {
        case DeviceCategory::VideoInput:
            found = monitor("Video/Source");
            // The test camera is appended only when the variable is exactly "1".
            if (const char *test = std::getenv("VELANO_VIDEO_TEST"); test && std::string(test) == "1")
                found.push_back({kTestCameraName, std::make_shared<TestCamera>()});
            break;
        case DeviceCategory::AudioInput:
            found = monitor("Audio/Source");
            break;
        case DeviceCategory::VideoCompressor:
            found = encoders(GST_ELEMENT_FACTORY_TYPE_VIDEO_ENCODER);
            break;
        case DeviceCategory::AudioCompressor:
            found = encoders(GST_ELEMENT_FACTORY_TYPE_AUDIO_ENCODER);
            break;
        }
        return found;
    }

private:
    // A new monitor is made for each enumeration and is filtered by device class only, with no
    // caps filter.
    static std::vector<FoundDevice> monitor(const char *klass)
    {
        std::vector<FoundDevice> found;
        GstPtr<GstDeviceMonitor> monitor(gst_device_monitor_new());
        gst_device_monitor_add_filter(monitor.get(), klass, nullptr);
        GList *devices = gst_device_monitor_get_devices(monitor.get());
        for (GList *item = devices; item; item = item->next) {
            auto *device = GST_DEVICE(item->data);
            gchar *name = gst_device_get_display_name(device);
            found.push_back({name ? name : "", std::make_shared<MonitoredDevice>(device)});
            g_free(name);
        }
        g_list_free_full(devices, gst_object_unref);
        return found;
    }

    static std::vector<FoundDevice> encoders(GstElementFactoryListType type)
    {
        std::vector<FoundDevice> found;
        GList *factories = gst_element_factory_list_get_elements(type, GST_RANK_NONE);
        // Sorting with the rank comparator puts the highest-ranked encoders first.
        factories = g_list_sort(factories, gst_plugin_feature_rank_compare_func);
        for (GList *item = factories; item; item = item->next) {
            auto *factory = GST_ELEMENT_FACTORY(item->data);
            const gchar *longName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
            found.push_back(
                {longName ? longName : GST_OBJECT_NAME(factory), std::make_shared<Encoder>(GST_OBJECT_NAME(factory))});
        }
        gst_plugin_feature_list_free(factories);
        return found;
    }
};

// ---- The graph ----

// The bitmap layout of a grabber format; 0 for none.
int bitmapBits(GstVideoFormat format)
{
    switch (format) {
    case GST_VIDEO_FORMAT_BGR:
        return 24;
    case GST_VIDEO_FORMAT_BGRx:
        return 32;
    case GST_VIDEO_FORMAT_RGB16:
        return 16;
    case GST_VIDEO_FORMAT_RGB15:
        return 15;
    default:
        return 0;
    }
}

// The grabber's format for a requested pixel format; nullptr when the grabber cannot
// deliver it (palette formats and custom ones); "" for whatever the device gives.
const char *grabberFormat(TPixelFormat pixelFormat)
{
    switch (pixelFormat) {
    case TPixelFormat::pfDevice:
        return "";
    case TPixelFormat::pf15bit:
        return "RGB15";
    case TPixelFormat::pf16bit:
        return "RGB16";
    case TPixelFormat::pf24bit:
        return "BGR";
    case TPixelFormat::pf32bit:
        return "BGRx";
    default:
        return nullptr;
    }
}

class GstGraph final : public TVideoCapture::Graph {
public:
    GstGraph(const GraphRequest &request, const GraphHooks &hooks) : m_request(request), m_hooks(hooks) {}
    // The pipeline is taken to NULL first, which stops its streaming threads. Only then is the
    // sync handler removed, so no callback can reach this object while it is being destroyed.
    ~GstGraph() override
    {
        if (m_pipeline) {
            gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
            GstPtr<GstBus> bus(gst_element_get_bus(m_pipeline.get()));
            gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
        }
    }

    // Builds the elements; reports through the owner and returns false when abandoned.
    bool build();

    // On a failed start the pipeline is returned to NULL. m_running stays false, so a later stop
    // does nothing.
    bool run(long &code) override
    {
        if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            code = kErrorFail;
            gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
            return false;
        }
        m_running = true;
        return true;
    }

    // Repeated calls are harmless: only the first call after a successful run does any work.
    bool stop(long &code) override
    {
        if (!m_running)
            return true;
        m_running = false;
        if (m_fileBranch) {
            // The file gets its index only after end-of-stream has passed the multiplexer.
            gst_element_send_event(m_pipeline.get(), gst_event_new_eos());
            GstPtr<GstBus> bus(gst_element_get_bus(m_pipeline.get()));
            // onBusMessage drops error messages after reporting them, so only EOS reaches the bus
            // queue. Without EOS, the wait lasts the full five seconds before the pipeline is torn
            // down.
            MessagePtr done(gst_bus_timed_pop_filtered(
                bus.get(), 5 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        }
        if (gst_element_set_state(m_pipeline.get(), GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE) {
            code = kErrorFail;
            return false;
        }
        return true;
    }

    bool hasGrabber() const override { return m_grabber; }
    bool hasPreview() const override { return m_request.wantPreview; }
    bool writesFile() const override { return m_fileBranch; }

private:
    // Always returns false, so build steps can end with return fail(...). The non-fatal form still
    // returns false.
    bool fail(const std::string &text, bool fatal = true)
    {
        m_hooks.owner->reportError(text, kErrorFail, fatal);
        return false;
    }
    // The bin takes the element's floating reference. A missing factory gives nullptr, and nothing
    // is added.
    GstElement *make(const char *factory, const char *name = nullptr)
    {
        GstElement *element = gst_element_factory_make(factory, name);
        if (element)
            gst_bin_add(GST_BIN(m_pipeline.get()), element);
        return element;
    }
    // A chain of elements already in the pipeline.
    static bool link(std::initializer_list<GstElement *> chain)
    {
        GstElement *previous = nullptr;
        for (GstElement *e : chain) {
            if (!e)
                return false;
            if (previous && !gst_element_link(previous, e))
                return false;
            previous = e;
        }
        return true;
    }
    // With null caps the filter is left without caps and passes any format. This is how "no mode
    // requested" is expressed.
    GstElement *capsFilter(GstCaps *caps)
    {
        GstElement *filter = make("capsfilter");
        if (filter && caps)
            g_object_set(filter, "caps", caps, nullptr);
        return filter;
    }

    bool buildVideoSource(GstElement *&videoOut);
    bool buildAudio(GstElement *mux);
    bool buildCapture(GstElement *tee, GstElement *&mux);
    bool buildPreview(GstElement *tee);
    void applyCompressorState(GstElement *encoder) const;

    static GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer self);
    static GstFlowReturn onNewSample(GstAppSink *sink, gpointer self);

    GraphRequest m_request;
    GraphHooks m_hooks;
    GstPtr<GstElement> m_pipeline;
    // True only when the preview branch ends in an appsink delivering a bitmap format.
    bool m_grabber = false;
    // Set only after the file branch is fully linked. stop uses it to decide whether to push EOS
    // through the multiplexer.
    bool m_fileBranch = false;
    bool m_running = false;
};

void GstGraph::applyCompressorState(GstElement *encoder) const
{
    // The saved state of an encoder is its property text "name=value name=value".
    const std::string text(m_request.videoCompressorState.begin(), m_request.videoCompressorState.end());
    size_t at = 0;
    while (at < text.size()) {
        // When there is no further space, find returns npos and min clamps it to the end of the
        // text.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string pair = text.substr(at, end - at);
        // Skipping the space means a double space produces an empty pair, which has no '=' and is
        // ignored. For example, "bitrate=2000 speed-preset=fast" sets bitrate, then speed-preset.
        // Values therefore cannot contain spaces.
        at = end + 1;
        const size_t eq = pair.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = pair.substr(0, eq);
        // Names the encoder does not have are skipped. gst_util_set_object_arg converts the text
        // to the property's own type.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(encoder), name.c_str()))
            gst_util_set_object_arg(G_OBJECT(encoder), name.c_str(), pair.substr(eq + 1).c_str());
    }
}

bool GstGraph::buildVideoSource(GstElement *&videoOut)
{
    // A device that came from another DeviceSource is not an ElementMaker, so it yields no element
    // and the error below is reported.
    auto *maker = dynamic_cast<ElementMaker *>(m_request.video.get());
    GstElement *source = maker ? maker->createElement() : nullptr;
    if (!source) {
        m_hooks.owner->reportError(
            "Error %x.\r\nCan't create video capture filter - propably you havn't video capture device!", kErrorFail,
            true);
        return false;
    }
    gst_element_set_name(source, "MyVideoSource");
    if (!gst_bin_add(GST_BIN(m_pipeline.get()), source)) {
        gst_object_unref(source);
        return fail("Error %x: Can't add video capture filter into graph!");
    }
    CapsPtr modeCaps;
    // Without a requested mode the filter stays open and the device negotiates freely with the
    // elements downstream.
    if (m_request.haveVideoMode) {
        modeCaps = capsForVideoMode(m_request.videoMode);
        if (!modeCaps)
            return fail("Error %x: Can't find VCapture:IAMStreamConfig!");
    }
    GstElement *modeFilter = capsFilter(modeCaps.get());
    if (!link({source, modeFilter}))
        return fail("Error %x: Can't find VCapture:IAMStreamConfig!");

    GstElement *convert = make("videoconvert");
    const std::string subtype = m_request.haveVideoMode ? media::subtypeName(m_request.videoMode.subType) : "";
    // Compressed modes need a decoder before videoconvert. Raw modes link straight to it.
    if (subtype == "MJPG" || subtype == "H264" || subtype == "dvsd") {
        // Compressed streams are decoded first; decodebin exposes its output once it knows it.
        const bool dv = subtype == "dvsd";
        GstElement *decoder = make("decodebin", dv ? "MyDVSplitter" : "MyDecoder");
        if (!decoder)
            return fail(dv ? "Can't add DV Splitter" : "Error %x: Can't render preview stream!");
        if (!link({modeFilter, decoder}))
            return fail(dv ? "Can't add DV Decoder" : "Error %x: Can't render preview stream!");
        g_signal_connect(
            decoder, "pad-added", G_CALLBACK(+[](GstElement *, GstPad *pad, gpointer next) {
                CapsPtr caps(gst_pad_get_current_caps(pad));
                if (!caps || !g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)), "video/"))
                    return;
                GstPtr<GstPad> sink(gst_element_get_static_pad(GST_ELEMENT(next), "sink"));
                if (!gst_pad_is_linked(sink.get()))
                    gst_pad_link(pad, sink.get());
            }),
            convert);
        if (dv) {
            // A DV stream is decoded to the size its resolution selects.
            const TVideoFormat size = dvVideoFormat(m_request.dvResolution);
            GstElement *scale = make("videoscale");
            CapsPtr sizeCaps(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, size.width, "height", G_TYPE_INT,
                                                 size.height, nullptr));
            GstElement *sizeFilter = capsFilter(sizeCaps.get());
            GstElement *convert2 = make("videoconvert");
            if (!link({convert, scale, sizeFilter, convert2}))
                return fail("Can't add DV Decoder");
            convert = convert2;
        }
        videoOut = convert;
    } else {
        if (!link({modeFilter, convert}))
            return fail("Error %x: Can't find VCapture:IAMStreamConfig!");
        videoOut = convert;
    }

    if (m_request.useFrameRate) {
        GstElement *rate = make("videorate");
        // The rate is expressed as a fraction over 1000. For example, 29.97 becomes 29970/1000 and
        // 25 becomes 25000/1000. A rate below 0.0005 rounds to 0 and is rejected below.
        const int numerator = static_cast<int>(std::lround(m_request.frameRate * 1000));
        CapsPtr rateCaps(gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION, numerator, 1000, nullptr));
        GstElement *rateFilter = capsFilter(rateCaps.get());
        if (numerator <= 0 || !link({videoOut, rate, rateFilter}))
            return fail("%x: can't set preview frame rate!");
        videoOut = rateFilter;
    }
    return true;
}

bool GstGraph::buildAudio(GstElement *mux)
{
    auto *maker = dynamic_cast<ElementMaker *>(m_request.audio.get());
    // Audio preview is only built when video preview is also requested.
    const bool preview = m_request.wantAudioPreview && m_request.wantPreview;
    // With no audio device, or with neither a file nor a preview to feed, audio is silently left
    // out.
    if (!maker || (!mux && !preview))
        return true;
    GstElement *source = maker->createElement();
    if (!source)
        return fail("Can't create audio capture filter!");
    if (!gst_bin_add(GST_BIN(m_pipeline.get()), source)) {
        gst_object_unref(source);
        return fail("Error %x: Can't add audio capture filter into graph!");
    }
    // audioconvert and audioresample sit before the mode filter so the device's native rate and
    // channel count can be changed to the requested ones.
    CapsPtr modeCaps = m_request.haveAudioMode ? capsForAudioMode(m_request.audioMode) : nullptr;
    GstElement *convert = make("audioconvert");
    GstElement *resample = make("audioresample");
    GstElement *modeFilter = capsFilter(modeCaps.get());
    if (!link({source, convert, resample, modeFilter}))
        return fail("Can't find ACapture:IAMStreamConfig!");
    GstElement *tee = make("tee", "MyInfTee");
    if (!tee || !link({modeFilter, tee}))
        return fail("Can't add InfiniteTee");
    if (preview) {
        GstElement *queue = make("queue");
        GstElement *sink = make("autoaudiosink");
        if (!link({tee, queue, sink}))
            return fail("Can't render audio preview stream!", false);
    }
    if (mux) {
        GstElement *queue = make("queue");
        GstElement *encoder = nullptr;
        if (auto *compressor = dynamic_cast<ElementMaker *>(m_request.audioCompressor.get())) {
            encoder = compressor->createElement();
            if (encoder) {
                gst_element_set_name(encoder, "MyAudioCompressor");
                gst_bin_add(GST_BIN(m_pipeline.get()), encoder);
            }
        }
        GstElement *convert2 = make("audioconvert");
        // audioconvert adapts the sample format to the encoder, or to the multiplexer when no
        // encoder is present, in which case raw audio is written.
        const bool linked = encoder ? link({tee, queue, convert2, encoder, mux}) : link({tee, queue, convert2, mux});
        if (!linked)
            return fail("Can't render audio capture stream!");
    }
    return true;
}

bool GstGraph::buildCapture(GstElement *tee, GstElement *&mux)
{
    const fs::path &file = m_request.captureFile;
    std::error_code ec;
    // Any removal error is ignored through ec, so a missing file does not matter.
    if (m_request.deleteOldCaptureFile)
        fs::remove(file, ec);
    if (m_request.doPreallocFile && m_request.preallocMegabytes > 0) {
        // Reserving the space up front finds a full disk before the capture starts.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
        const bool reserved =
            fd >= 0 && ::posix_fallocate(fd, 0, static_cast<off_t>(m_request.preallocMegabytes) * 1024 * 1024) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!reserved)
            return fail("Can't allocate space for capture file! Disk full?");
    }
    // Both capture branches, video here and audio in buildAudio, end at this multiplexer, which
    // feeds the file writer.
    mux = make("avimux", "MyAviMux");
    GstElement *sink = make("filesink", "MyFileWriter");
    if (!mux || !sink)
        return fail("Can't set capture file!");
    g_object_set(sink, "location", file.c_str(), nullptr);
    if (!link({mux, sink}))
        return fail("Can't set capture file!");

    GstElement *queue = make("queue");
    GstElement *convert = make("videoconvert");
    GstElement *encoder = nullptr;
    if (auto *compressor = dynamic_cast<ElementMaker *>(m_request.videoCompressor.get())) {
        encoder = compressor->createElement();
        if (encoder) {
            gst_element_set_name(encoder, "MyVideoCompressor");
            gst_bin_add(GST_BIN(m_pipeline.get()), encoder);
            // The saved properties are applied before the encoder is linked, so they are in effect
            // when caps are negotiated.
            applyCompressorState(encoder);
        }
    }
    bool linked;
    if (encoder) {
        linked = link({tee, queue, convert, encoder, mux});
    } else {
        // Uncompressed frames go into the file as I420.
        CapsPtr raw(gst_caps_from_string("video/x-raw,format=I420"));
        linked = link({tee, queue, convert, capsFilter(raw.get()), mux});
    }
    if (!linked)
        return fail("Can't render video capture stream!");
    m_fileBranch = true;
    return true;
}

bool GstGraph::buildPreview(GstElement *tee)
{
    GstElement *queue = make("queue");
    // A downstream-leaky queue holding two buffers drops older frames instead of blocking, so a
    // slow preview never stalls the tee or the file branch.
    g_object_set(queue, "leaky", 2 /* downstream */, "max-size-buffers", 2u, nullptr);
    GstElement *convert = make("videoconvert");
    GstElement *filter = make("capsfilter");
    GstElement *sink = nullptr;
    if (!link({tee, queue, convert, filter}))
        return fail("Error %x: Can't render preview stream!");

    // The frame grabber: an appsink named as the grabber, delivering the asked layout.
    const char *format = m_request.wantBitmaps ? grabberFormat(m_request.pixelFormat) : nullptr;
    if (m_request.wantBitmaps && !format)
        fail("Can't install SampleGrabber. Probably wrong color depth used?", false);
    // The caps are chosen as follows. A named format is fixed, for example pf24bit gives BGR.
    // nullptr accepts any of the four RGB layouts. "" is replaced below with any raw video, so the
    // device's own layout is passed through.
    CapsPtr caps(format && *format ? gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, nullptr)
                                   : gst_caps_from_string("video/x-raw,format={BGR,BGRx,RGB16,RGB15}"));
    if (format && !*format)
        caps.reset(gst_caps_new_empty_simple("video/x-raw"));
    g_object_set(filter, "caps", caps.get(), nullptr);
    sink = make("appsink", format ? "MyBitmapGrabber" : "MyPreview");
    if (!sink || !link({filter, sink}))
        return fail("Error %x: Can't render preview stream!");
    // sync off delivers frames as they arrive. One buffer with drop on keeps only the newest
    // frame.
    g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &GstGraph::onNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    // The appsink callback runs even without a grabber, because it still records anyFrame and the
    // last frame.
    m_grabber = format != nullptr;
    return true;
}

// The order matters: buildCapture creates the multiplexer that buildAudio links into, and every
// video branch hangs off the tee made here.
bool GstGraph::build()
{
    m_pipeline.reset(gst_pipeline_new("VelanoCapture"));
    if (!m_pipeline)
        return fail("Can't set filter graph!");
    // gst_pipeline_new returns a floating reference. ref_sink turns it into the single reference
    // that m_pipeline owns.
    gst_object_ref_sink(m_pipeline.get());
    GstPtr<GstBus> bus(gst_element_get_bus(m_pipeline.get()));
    // The sync handler runs on whichever thread posts the message, often a streaming thread, so
    // the hooks it calls must tolerate that.
    gst_bus_set_sync_handler(bus.get(), &GstGraph::onBusMessage, this, nullptr);

    GstElement *video = nullptr;
    if (!buildVideoSource(video))
        return false;

    GstElement *tee = make("tee", "MySmartTee");
    if (!tee || !link({video, tee}))
        return fail("Can't add SmartTee");
    GstElement *mux = nullptr;
    if (m_request.wantCapture && !buildCapture(tee, mux))
        return false;
    if (m_request.wantAudio && !buildAudio(mux))
        return false;
    if (m_request.wantPreview && !buildPreview(tee))
        return false;
    if (!m_request.wantPreview && !m_request.wantCapture) {
        // A graph with neither path still runs its device.
        GstElement *queue = make("queue");
        GstElement *sink = make("fakesink");
        if (!link({tee, queue, sink}))
            return fail("Error %x: Can't render preview stream!");
    }
    return true;
}

GstBusSyncReply GstGraph::onBusMessage(GstBus *, GstMessage *message, gpointer self)
{
    auto *graph = static_cast<GstGraph *>(self);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const std::string text = error ? error->message : "stream error";
        // The GError code is passed on as the error code. kErrorFail is used only when the message
        // carries no error.
        const long code = error ? error->code : kErrorFail;
        g_clear_error(&error);
        g_free(debug);
        graph->m_hooks.postError(text, code);
        return GST_BUS_DROP;
    }
    // End-of-stream is waited for when a capture stops; everything else is not needed.
    return GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS ? GST_BUS_PASS : GST_BUS_DROP;
}

// Runs on the streaming thread for every sample the appsink keeps.
GstFlowReturn GstGraph::onNewSample(GstAppSink *sink, gpointer self)
{
    auto *graph = static_cast<GstGraph *>(self);
    SamplePtr sample(gst_app_sink_pull_sample(sink));
    // Every early exit returns GST_FLOW_OK, so a bad sample skips one frame instead of stopping
    // the pipeline.
    if (!sample)
        return GST_FLOW_OK;
    GstVideoInfo info;
    GstCaps *caps = gst_sample_get_caps(sample.get());
    GstBuffer *buffer = gst_sample_get_buffer(sample.get());
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return GST_FLOW_OK;
    const int bits = bitmapBits(GST_VIDEO_INFO_FORMAT(&info));
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return GST_FLOW_OK;
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto *data = static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    // The size covers plane 0 only, stride times rows. For example, BGR 640x480 with a stride of
    // 1920 gives 921600 bytes.
    const size_t size = static_cast<size_t>(stride) * height;

    TVideoCapture::FrameSlot &slot = *graph->m_hooks.slot;
    // Exchanging to false consumes the request, so each request grabs exactly one frame. It
    // happens only when a grabber layout was installed.
    const bool grab = graph->m_grabber && slot.wantFrame.exchange(false);
    {
        std::lock_guard lock(slot.mutex);
        slot.anyFrame = true;
        if (grab) {
            slot.buffer.assign(data, data + size);
            slot.width = width, slot.height = height, slot.stride = stride, slot.bitCount = bits;
        }
        // The last-frame copy is kept only for the RGB layouts that bitmapBits knows. Until one
        // arrives, lastWanted stays set.
        if (slot.lastWanted && bits) {
            slot.lastBuffer.assign(data, data + size);
            slot.lastWidth = width, slot.lastHeight = height, slot.lastStride = stride, slot.lastBitCount = bits;
            slot.lastWanted = false;
        }
    }
    // The frame is unmapped after both copies, and the notification is sent only after the lock is
    // released.
    gst_video_frame_unmap(&frame);
    if (grab)
        graph->m_hooks.postFrameGrabbed();
    return GST_FLOW_OK;
}

} // namespace

// Initialises GStreamer once, without command-line arguments. Every later call returns the first
// result.
bool initCaptureBackend()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        GError *error = nullptr;
        ok = gst_init_check(nullptr, nullptr, &error);
        g_clear_error(&error);
    });
    return ok;
}

std::unique_ptr<DeviceSource> makeSystemDeviceSource()
{
    return std::make_unique<GstDeviceSource>();
}

// Returns null when build fails. The failing step has already reported its error through the
// owner.
std::unique_ptr<TVideoCapture::Graph> buildCaptureGraph(const GraphRequest &request, const GraphHooks &hooks)
{
    auto graph = std::make_unique<GstGraph>(request, hooks);
    if (!graph->build())
        return nullptr;
    return graph;
}

} // namespace velano
