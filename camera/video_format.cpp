/*
 * Builds and compares media-type identifiers held as 16 bytes in memory order. fromFields lays out
 * the four GUID fields, and fromFourCC plus the RGB table build subtypes by varying only the first
 * field. subtypeName maps a subtype back to a short name, falling back to the GUID text. The
 * formats compare only the fields the set-up file keeps, and dvVideoFormat builds the fixed RGB24
 * modes of a DV device.
 */
#include "video_format.h"

#include <cstdio>

namespace velano {

bool MediaGuid::isZero() const
{
    // subtypeRgb returns an all-zero identifier for depths it does not know, which this test
    // detects.
    for (uint8_t b : bytes)
        if (b)
            return false;
    return true;
}

std::string MediaGuid::toString() const
{
    const auto &b = bytes;
    char text[40];
    // The first three fields are printed from reversed bytes because they are stored
    // little-endian, while the last eight print in stored order. The 38 characters plus the
    // terminator fit in 40.
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

MediaGuid MediaGuid::fromFields(uint32_t data1, uint16_t data2, uint16_t data3, const std::array<uint8_t, 8> &data4)
{
    MediaGuid g;
    for (int i = 0; i < 4; ++i)
        g.bytes[i] = static_cast<uint8_t>(data1 >> (8 * i));
    g.bytes[4] = static_cast<uint8_t>(data2);
    g.bytes[5] = static_cast<uint8_t>(data2 >> 8);
    g.bytes[6] = static_cast<uint8_t>(data3);
    g.bytes[7] = static_cast<uint8_t>(data3 >> 8);
    for (int i = 0; i < 8; ++i)
        g.bytes[8 + i] = data4[i];
    return g;
}

namespace {

constexpr std::array<uint8_t, 8> kBaseTail{0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::array<uint8_t, 8> kRgbTail{0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70};

MediaGuid baseGuid(uint32_t data1)
{
    // These subtypes differ only in data1, so the fixed middle fields and tail are shared.
    return MediaGuid::fromFields(data1, 0x0000, 0x0010, kBaseTail);
}

MediaGuid rgbGuid(uint32_t data1)
{
    return MediaGuid::fromFields(data1, 0x524F, 0x11CE, kRgbTail);
}

struct RgbSubtype {
    int bits;
    uint32_t data1;
    const char *name;
};
// Each depth appears once, so subtypeRgb's search by bits and subtypeName's search by identifier
// are both unambiguous. Note that 16 bits maps to 565 and 15 bits to 555.
constexpr RgbSubtype kRgbSubtypes[] = {
    {1, 0xE436EB78, "RGB1"},    {4, 0xE436EB79, "RGB4"},   {8, 0xE436EB7A, "RGB8"},   {16, 0xE436EB7B, "RGB565"},
    {15, 0xE436EB7C, "RGB555"}, {24, 0xE436EB7D, "RGB24"}, {32, 0xE436EB7E, "RGB32"},
};

} // namespace

MediaGuid MediaGuid::fromFourCC(const char code[4])
{
    // code[0] lands in the low byte, so the four characters sit in bytes 0 to 3 in text order.
    const uint32_t data1 = static_cast<uint8_t>(code[0]) | static_cast<uint8_t>(code[1]) << 8 |
                           static_cast<uint8_t>(code[2]) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
    return baseGuid(data1);
}

namespace media {

MediaGuid majorVideo()
{
    return MediaGuid::fromFourCC("vids");
}
MediaGuid majorAudio()
{
    return MediaGuid::fromFourCC("auds");
}
MediaGuid formatVideoInfo()
{
    return MediaGuid::fromFields(0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A});
}
MediaGuid formatVideoInfo2()
{
    return MediaGuid::fromFields(0xF72A76A0, 0xEB0A, 0x11D0, {0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA});
}
MediaGuid formatWaveFormatEx()
{
    return MediaGuid::fromFields(0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A});
}

MediaGuid subtypeRgb(int bits)
{
    for (const RgbSubtype &s : kRgbSubtypes)
        if (s.bits == bits)
            return rgbGuid(s.data1);
    // An unlisted depth such as 12 returns the all-zero identifier.
    return {};
}

MediaGuid subtypePcm()
{
    return baseGuid(0x00000001);
}
MediaGuid subtypeIeeeFloat()
{
    return baseGuid(0x00000003);
}

std::string subtypeName(const MediaGuid &subtype)
{
    // The order tried is the RGB family, then PCM, then float, then a four-character code.
    for (const RgbSubtype &s : kRgbSubtypes)
        if (rgbGuid(s.data1) == subtype)
            return s.name;
    if (subtype == subtypePcm())
        return "PCM";
    if (subtype == subtypeIeeeFloat())
        return "IEEE_FLOAT";
    // A four-character code in the base GUID: printable letters and digits only.
    MediaGuid base = subtype;
    // Zeroing the first field lets the rest be compared with the shared base. A match means the
    // subtype came from fromFourCC.
    for (int i = 0; i < 4; ++i)
        base.bytes[i] = 0;
    if (base == baseGuid(0)) {
        std::string code;
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>(subtype.bytes[i]);
            // Each character must be printable ASCII, so "MJPG" prints as-is, but any byte outside
            // 0x20 to 0x7E falls back to the GUID text.
            if (c < 0x20 || c > 0x7E)
                return subtype.toString();
            code += c;
        }
        return code;
    }
    return subtype.toString();
}

} // namespace media

bool TVideoFormat::sameMode(const TVideoFormat &other) const
{
    // The major type, format type, sample size and flags are ignored, so a mode read back from the
    // set-up file can match a device's full format.
    return subType == other.subType && width == other.width && height == other.height && bitCount == other.bitCount;
}

bool TAudioFormat::sameMode(const TAudioFormat &other) const
{
    return subType == other.subType && samplesPerSec == other.samplesPerSec && avgBytesPerSec == other.avgBytesPerSec &&
           sampleSize == other.sampleSize && channels == other.channels;
}

TVideoFormat dvVideoFormat(TDVResolution resolution)
{
    TVideoFormat f;
    f.majorType = media::majorVideo();
    f.subType = media::subtypeRgb(24);
    f.formatType = media::formatVideoInfo();
    f.fixedSizeSamples = true;
    f.bitCount = 24;
    // dvrFull, dvrDontWorry and any other value all take the default branch, giving 720x576.
    switch (resolution) {
    case TDVResolution::dvrHalf:
        f.width = 360, f.height = 288;
        break;
    case TDVResolution::dvrQuater:
        f.width = 180, f.height = 144;
        break;
    case TDVResolution::dvrDC:
        f.width = 88, f.height = 72;
        break;
    default:
        f.width = 720, f.height = 576;
        break;
    }
    // Three bytes per pixel: full size gives 720 * 576 * 3 = 1244160.
    f.sampleSize = static_cast<uint32_t>(f.width * f.height * 3);
    return f;
}

} // namespace velano
