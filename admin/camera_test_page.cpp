/*
 * Holds the widget-free rules of the "Kamera" page. It filters a fixed table of dialog kinds down
 * to those the device offers and fills the two dialog button captions from them. It also builds
 * the mode list with the current mode's index and sizes the live picture from the mode's aspect.
 * When a set-up is loaded, the values the operator does not edit are copied into a CarriedSetup,
 * and buildSetup later combines them with the chosen video device into a fresh TGraphConfig.
 */
#include "camera_test_page.h"

#include "video_mode_text.h"

#include <algorithm>

namespace velano::admin {

const std::vector<DeviceDialog> &dialogKinds()
{
    // The order of this table is the order in which dialogs are offered, and so it decides which
    // two dialogs land on Button3 and Button4.
    static const std::vector<DeviceDialog> kinds = {
        {"Video Format", DialogKind::VideoFormat},
        {"Video Source", DialogKind::VideoSource},
        {"Video Display", DialogKind::VideoDisplay},
        {"Video Capture Filter", DialogKind::VideoCaptureFilter},
        {"Video Crossbar", DialogKind::VideoCrossbar},
        {"TV Tuner", DialogKind::TvTuner},
        {"Audio Capture Filter", DialogKind::AudioCaptureFilter},
        {"Audio Crossbar", DialogKind::AudioCrossbar},
        {"TV Audio", DialogKind::TvAudio},
        {"Video Capture Pin", DialogKind::VideoCapturePin},
        {"Video Preview Pin", DialogKind::VideoPreviewPin},
        {"Audio Capture Pin", DialogKind::AudioCapturePin},
        {"Video Compressor", DialogKind::VideoCompressor},
        {"Audio Compressor", DialogKind::AudioCompressor},
    };
    return kinds;
}

std::vector<DeviceDialog> offeredDialogs(const std::function<bool(DialogKind)> &offered)
{
    std::vector<DeviceDialog> result;
    // Each kind is asked once, and the result keeps the table's order.
    for (const DeviceDialog &dialog : dialogKinds())
        if (offered(dialog.kind))
            result.push_back(dialog);
    return result;
}

void dialogButtonCaptions(const std::vector<DeviceDialog> &dialogs, std::string &button3, std::string &button4)
{
    // Each caption is written only if a dialog exists for it, so with one dialog button4 keeps
    // what the caller passed in.
    if (dialogs.size() > 0)
        button3 = dialogs[0].name;
    if (dialogs.size() > 1)
        button4 = dialogs[1].name;
}

ModeList modeList(const std::vector<TVideoFormat> &modes, const TVideoFormat *current)
{
    ModeList list;
    for (size_t i = 0; i < modes.size(); ++i) {
        list.texts.push_back(videoModeText(modes[i]));
        // Only the first equal mode is marked: for modes A, B, A with current A, current is 0.
        if (current && list.current < 0 && modes[i] == *current)
            list.current = static_cast<int>(i);
    }
    return list;
}

int previewHeight(int width, const TVideoFormat &mode)
{
    if (mode.width <= 0 || mode.height <= 0)
        return width;
    // The product is taken in 64 bits so that a large width times height cannot overflow before
    // the division. Example: width 640 with a 1280x720 mode gives 640*720/1280 = 360.
    return static_cast<int>(static_cast<int64_t>(width) * mode.height / mode.width);
}

namespace {
bool listed(const std::vector<std::string> &list, const std::string &name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}
} // namespace

void carryLoadedSetup(const TGraphConfig &loaded, const std::vector<std::string> &audioDevices,
                      const std::vector<std::string> &videoCompressors,
                      const std::vector<std::string> &audioCompressors, CarriedSetup &carried)
{
    carried.wantPreview = loaded.WantPreview;
    carried.wantCapture = loaded.WantCapture;
    carried.wantBitmaps = loaded.WantBitmaps;
    carried.wantDVAudio = loaded.WantDVAudio;
    carried.captureFile = loaded.CaptureFileName;
    carried.tempFile = loaded.TempCaptureFileName;
    carried.dvResolution = static_cast<int>(loaded.DVResolution);
    carried.pixelFormat = static_cast<int>(loaded.PixelFormat);
    carried.preallocSize = loaded.PreallocFileSize;
    // A device or compressor missing from the lists leaves the carried value untouched, so an
    // unplugged device does not erase the operator's earlier choice.
    if (listed(audioDevices, loaded.ACapSource))
        carried.audioDevice = loaded.ACapSource;
    if (listed(videoCompressors, loaded.VComp))
        carried.videoCompressor = loaded.VComp;
    if (listed(audioCompressors, loaded.AComp))
        carried.audioCompressor = loaded.AComp;
    // The use flags follow the resulting names, not the loaded file: a compressor that is not
    // listed and was never chosen leaves its flag off.
    carried.useVideoCompressor = !carried.videoCompressor.empty();
    carried.useAudioCompressor = !carried.audioCompressor.empty();
}

TGraphConfig buildSetup(const CarriedSetup &carried, const std::string &videoDevice)
{
    TGraphConfig setup;
    // Reset gives every field its default first; a carried index of -1 then leaves the reset value
    // of DVResolution or PixelFormat in place.
    setup.Reset();
    // Preview, capture and bitmaps are forced on, whatever the carried wantPreview, wantCapture
    // and wantBitmaps hold.
    setup.WantPreview = true;
    setup.WantCapture = true;
    setup.WantBitmaps = true;
    setup.WantDVAudio = carried.wantDVAudio;
    setup.WantAudio = false;
    setup.WantAudioPreview = false;
    setup.UseTempFile = false;
    setup.DoPreallocFile = false;
    setup.PreallocFileSize = carried.preallocSize;
    setup.CaptureFileName = carried.captureFile;
    setup.TempCaptureFileName = carried.tempFile;
    if (carried.dvResolution >= 0)
        setup.DVResolution = static_cast<TDVResolution>(carried.dvResolution);
    if (carried.pixelFormat >= 0)
        setup.PixelFormat = static_cast<TPixelFormat>(carried.pixelFormat);
    // The audio device is still written even though WantAudio is off.
    setup.ACapSource = carried.audioDevice;
    setup.VComp = carried.useVideoCompressor ? carried.videoCompressor : std::string();
    setup.AComp = carried.useAudioCompressor ? carried.audioCompressor : std::string();
    setup.VCompState.clear();
    setup.VCapSource = videoDevice;
    return setup;
}

} // namespace velano::admin
