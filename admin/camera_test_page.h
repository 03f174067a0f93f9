#pragma once

// The rules of the "Kamera" page (the web camera test) without widgets: the device's
// dialog list, the mode list, the set-up values the page carries for the operator and
// the set-up it builds for "config.dat".

#include "video_capture.h"
#include "video_config.h"
#include "video_format.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velano::admin {

using DialogKind = TVideoCapture::DialogKind;

// One device dialog the page offers: its name and its kind.
struct DeviceDialog {
    std::string name;
    DialogKind kind;
    bool operator==(const DeviceDialog &) const = default;
};

// The dialog kinds in their fixed order, with their names ("Video Format", "Video Source", ...).
const std::vector<DeviceDialog> &dialogKinds();
// The dialogs a device offers, in kind order (not the device's order).
std::vector<DeviceDialog> offeredDialogs(const std::function<bool(DialogKind)> &offered);
// The captions of the two dialog buttons: the first and the second dialog's name; with
// fewer dialogs a button keeps its caption.
void dialogButtonCaptions(const std::vector<DeviceDialog> &dialogs, std::string &button3, std::string &button4);

// "Tryb wideo": one text per mode in the device's order, and the index of the current mode
// (-1 when the current mode is not among them).
struct ModeList {
    std::vector<std::string> texts;
    int current = -1;
};
ModeList modeList(const std::vector<TVideoFormat> &modes, const TVideoFormat *current);

// The live picture's height for its width: width x mode height / mode width, truncated;
// the width itself (a square) when the mode has no size.
int previewHeight(int width, const TVideoFormat &mode);

// What the page keeps of the loaded set-up that the operator does not edit; it goes back
// into every set-up the page builds.
struct CarriedSetup {
    bool wantPreview = true;
    bool wantCapture = true;
    bool wantBitmaps = true;
    bool wantDVAudio = true;
    int dvResolution = -1; // index into TDVResolution, -1 when none is chosen
    int pixelFormat = -1;  // index into TPixelFormat, -1 when none is chosen
    uint32_t preallocSize = 0;
    std::string captureFile = "capture.avi";
    std::string tempFile = "captemp.avi";
    std::string audioDevice;     // "" when none is chosen
    std::string videoCompressor; // "" when none is chosen
    std::string audioCompressor;
    bool useVideoCompressor = false;
    bool useAudioCompressor = false;
};

// The values of a loaded set-up the page carries. Devices and compressors are taken only
// when the lists hold them (exact, case-sensitive); otherwise the earlier choice stays.
void carryLoadedSetup(const TGraphConfig &loaded, const std::vector<std::string> &audioDevices,
                      const std::vector<std::string> &videoCompressors,
                      const std::vector<std::string> &audioCompressors, CarriedSetup &carried);

// A fresh set-up for the chosen video device: preview, capture and frames wanted; no audio,
// no temporary file, no preallocation; the carried values; no compressor state.
TGraphConfig buildSetup(const CarriedSetup &carried, const std::string &videoDevice);

} // namespace velano::admin
