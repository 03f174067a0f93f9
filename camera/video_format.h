#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velano {

// Decode size of DV devices, in the order the set-up file stores it.
enum class TDVResolution { dvrDontWorry, dvrFull, dvrHalf, dvrQuater, dvrDC };

// Pixel format requested from the frame grabber, in the order the set-up file stores it.
enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// A media type identifier as the set-up file keeps it: the 16 bytes of a Windows GUID in
// memory order (the first three fields little-endian).
struct MediaGuid {
    std::array<uint8_t, 16> bytes{};

    bool isZero() const;
    bool operator==(const MediaGuid &) const = default;

    // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx} text, upper case.
    std::string toString() const;
    static MediaGuid fromFields(uint32_t data1, uint16_t data2, uint16_t data3, const std::array<uint8_t, 8> &data4);
    // The media subtype of a four-character code ("YUY2", "MJPG"): {code-0000-0010-8000-00AA00389B71}.
    static MediaGuid fromFourCC(const char code[4]);
};

// Well-known media types. The raw RGB subtypes follow the bit depth.
namespace media {
MediaGuid majorVideo();
MediaGuid majorAudio();
MediaGuid formatVideoInfo();
MediaGuid formatVideoInfo2();
MediaGuid formatWaveFormatEx();
MediaGuid subtypeRgb(int bits); // 1, 4, 8, 15 (555), 16 (565), 24, 32; zero otherwise
MediaGuid subtypePcm();
MediaGuid subtypeIeeeFloat();
// Short name of a subtype ("YUY2", "MJPG", "RGB24", "PCM"), or its GUID text when unknown.
std::string subtypeName(const MediaGuid &subtype);
} // namespace media

// One capture mode of a video device.
struct TVideoFormat {
    MediaGuid majorType;
    MediaGuid subType;
    bool fixedSizeSamples = false;
    bool temporalCompression = false;
    uint32_t sampleSize = 0;
    MediaGuid formatType;
    int width = 0; // always positive (bottom-up frames keep their absolute size)
    int height = 0;
    int bitCount = 0;

    bool operator==(const TVideoFormat &) const = default;
    // What the set-up file keeps of a mode: subtype, size and depth.
    bool sameMode(const TVideoFormat &other) const;
};

// One capture mode of an audio device.
struct TAudioFormat {
    MediaGuid majorType;
    MediaGuid subType;
    bool fixedSizeSamples = false;
    bool temporalCompression = false;
    uint32_t sampleSize = 0; // bytes per sample frame (all channels)
    MediaGuid formatType;
    int samplesPerSec = 0;
    int channels = 0;
    int bitsPerSample = 0;
    int avgBytesPerSec = 0;

    bool operator==(const TAudioFormat &) const = default;
    // What the set-up file keeps of a mode: subtype, rates, sample size and channels.
    bool sameMode(const TAudioFormat &other) const;
};

// The four fixed sizes a DV device decodes to, by resolution (dvrDontWorry counts as full).
TVideoFormat dvVideoFormat(TDVResolution resolution);

} // namespace velano
