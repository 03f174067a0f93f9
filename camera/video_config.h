#pragma once

#include "video_format.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace velano {

// The saved web camera set-up, "config.dat" in the program folder: written by the admin
// program, read by the booth. On disk a 32-bit little-endian byte count, then that many
// bytes of Windows-1250 comma text with "Name=Value" items in a fixed order.
class TGraphConfig {
public:
    // The reading defaults: every switch on, sizes and modes zero, the two file names
    // "captemp.avi" and "capture.avi", full DV size, 24-bit frames, no devices.
    void Reset();

    // Reads the items of a comma text (UTF-8) over the defaults; bad values take the
    // defaults, a DV resolution above 4 becomes full size and a pixel format above 8 24 bits.
    void FromText(const std::string &text);
    // The comma text (UTF-8): the switches only when off, every other item always.
    std::string ToText() const;
    // The items in file order, as written.
    std::vector<std::string> Items() const;

    // Reads the count and that many bytes and takes what was read. False when the count
    // or the text is short (the caller then should not apply it).
    bool LoadFromStream(std::istream &in);
    // Writes the count and the text; true when both were written completely.
    bool SaveToStream(std::ostream &out) const;

    bool WantBitmaps = true;
    bool WantCapture = true;
    bool WantPreview = true;
    bool WantDVAudio = true;
    bool WantAudio = true;
    bool WantAudioPreview = true;
    bool DoPreallocFile = true;
    bool UseTempFile = true;
    uint32_t PreallocFileSize = 0;
    std::string TempCaptureFileName = "captemp.avi";
    std::string CaptureFileName = "capture.avi";
    TDVResolution DVResolution = TDVResolution::dvrFull;
    TPixelFormat PixelFormat = TPixelFormat::pf24bit;
    std::string VCapSource; // display names of the chosen devices
    std::string ACapSource;
    std::string AComp;
    std::string VComp;
    TAudioFormat ACapMode;           // subtype, samplesPerSec, avgBytesPerSec, sampleSize, channels
    TVideoFormat VCapMode;           // subtype, width, height, bitCount
    std::vector<uint8_t> VCompState; // the video compressor's saved state
};

// The raw items of a "config.dat" in file order, for inspection. complete is false when
// the file was shorter than its count says.
struct GraphConfigItems {
    std::vector<std::string> items;
    bool complete = false;
};
GraphConfigItems readGraphConfigItems(std::istream &in);

// The hexadecimal encodings of the file: upper case, two digits per byte. Decoding pads
// an odd length with a leading "0" and stops at the first character that is no digit.
std::string toHex(const uint8_t *data, size_t size);
std::vector<uint8_t> fromHex(const std::string &text);

} // namespace velano
