/*
 * Reads and writes the camera set-up record: a 32-bit little-endian byte count, then that many
 * bytes of Windows-1250 comma text made of "Name=Value" items. Saving builds the items with Items,
 * joins them, converts the text to code page 1250 and writes the count before the bytes. Loading
 * resets to the defaults and reads the count and text through readRaw. It then converts the text
 * to UTF-8 and hands it to FromText, which looks up each name with commaTextValue.
 * readGraphConfigItems uses the same reader but returns the raw items, and the hex helpers carry
 * the GUIDs and the compressor state.
 */
#include "video_config.h"

#include "text.h"
#include "video_stringlist.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <ostream>

namespace velano {
namespace {

// FromText falls back to these names when the file gives an empty or absent name.
constexpr const char *kDefaultTempCaptureFile = "captemp.avi";
constexpr const char *kDefaultCaptureFile = "capture.avi";

// A switch counts as on when its number is above 0; text that is no number counts as 1,
// so an absent item leaves the switch on.
bool readSwitch(const std::vector<std::string> &items, const char *name)
{
    // "WantAudio=0" and "WantAudio=-3" turn the switch off, while "WantAudio=2" and a missing item
    // both leave it on.
    return parseInt(commaTextValue(items, name), 1) > 0;
}

int readInt(const std::vector<std::string> &items, const char *name)
{
    // An absent or non-numeric item reads as 0.
    return parseInt(commaTextValue(items, name), 0);
}

uint32_t readUnsigned(const std::vector<std::string> &items, const char *name)
{
    const std::string text = trim(commaTextValue(items, name));
    long long value = 0;
    // std::from_chars rejects a leading '+' and leading blanks, so the text is trimmed and one '+'
    // is stepped over by hand.
    const char *begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    // Parsing into long long lets the range be checked: "-1", "4294967296" and "12abc" (trailing
    // text, end short of the size) all give 0, as does empty text.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 0xFFFFFFFFLL)
        return 0;
    return static_cast<uint32_t>(value);
}

MediaGuid readGuid(const std::vector<std::string> &items, const char *name)
{
    // fromHex stops at the first non-hex character, and the loop keeps at most 16 bytes. "0A0B"
    // fills bytes 0 and 1 and leaves the other 14 zero.
    const std::vector<uint8_t> bytes = fromHex(commaTextValue(items, name));
    MediaGuid guid;
    for (size_t i = 0; i < bytes.size() && i < guid.bytes.size(); ++i)
        guid.bytes[i] = bytes[i];
    return guid;
}

std::string guidHex(const MediaGuid &guid)
{
    return toHex(guid.bytes.data(), guid.bytes.size());
}

void putLittleEndian(uint32_t value, char out[4])
{
    // Least significant byte first: 0x00000123 becomes 23 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(value >> (8 * i));
}

// The count and the text as far as the stream holds them.
struct RawText {
    std::string bytes;
    // Set once all four count bytes have arrived.
    bool countComplete = false;
    // True only when every byte the count promised was read.
    bool textComplete = false;
};

RawText readRaw(std::istream &in)
{
    RawText raw;
    unsigned char count[4];
    in.read(reinterpret_cast<char *>(count), 4);
    // Fewer than four bytes yields an empty text with both flags false.
    if (in.gcount() != 4)
        return raw;
    raw.countComplete = true;
    // The top byte is widened to uint32_t before the shift, so a value of 0x80 or more does not
    // shift into the sign bit of the promoted int.
    const uint32_t size = count[0] | count[1] << 8 | count[2] << 16 | static_cast<uint32_t>(count[3]) << 24;
    // Read in pieces so that a damaged count cannot make us reserve gigabytes up front.
    constexpr size_t kPiece = 64 * 1024;
    char buffer[kPiece];
    size_t left = size;
    // The loop ends when the stream fails, and the zero-byte check below stops it from spinning
    // without progress.
    while (left > 0 && in) {
        in.read(buffer, static_cast<std::streamsize>(std::min(left, kPiece)));
        const auto got = static_cast<size_t>(in.gcount());
        raw.bytes.append(buffer, got);
        left -= got;
        if (got == 0)
            break;
    }
    // A short text keeps whatever bytes arrived but is marked incomplete.
    raw.textComplete = left == 0;
    return raw;
}

} // namespace

std::string toHex(const uint8_t *data, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high nibble comes first: 0xAB becomes "AB".
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

std::vector<uint8_t> fromHex(const std::string &text)
{
    // An odd length is padded on the left: "ABC" becomes "0ABC", which decodes to 0x0A, 0xBC.
    const std::string padded = text.size() % 2 ? "0" + text : text;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < padded.size(); i += 2) {
        const int hi = hexDigitValue(padded[i]);
        const int lo = hexDigitValue(padded[i + 1]);
        // A negative digit value ends decoding, and the bytes before it are kept.
        if (hi < 0 || lo < 0)
            break;
        bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return bytes;
}

// Assigning a freshly constructed object gives every field its in-class initializer.
void TGraphConfig::Reset()
{
    *this = TGraphConfig();
}

void TGraphConfig::FromText(const std::string &text)
{
    // Every field is assigned, so an item missing from the text overwrites any earlier value with
    // its fallback. Names match without regard to case, and the first match wins.
    const std::vector<std::string> items = splitCommaText(text);
    WantBitmaps = readSwitch(items, "WantBitmaps");
    WantCapture = readSwitch(items, "WantCapture");
    WantPreview = readSwitch(items, "WantPreview");
    WantDVAudio = readSwitch(items, "WantDVAudio");
    WantAudio = readSwitch(items, "WantAudio");
    WantAudioPreview = readSwitch(items, "WantAudioPreview");
    DoPreallocFile = readSwitch(items, "DoPreallocFile");
    UseTempFile = readSwitch(items, "UseTempFile");
    PreallocFileSize = readUnsigned(items, "PreallocFileSize");

    const std::string temp = commaTextValue(items, "TempCaptureFileName");
    TempCaptureFileName = temp.empty() ? kDefaultTempCaptureFile : temp;
    const std::string capture = commaTextValue(items, "CaptureFileName");
    CaptureFileName = capture.empty() ? kDefaultCaptureFile : capture;

    // The fallback 1 is dvrFull in the enum's order. An out-of-range value such as 7 or -1 also
    // becomes dvrFull.
    int dv = parseInt(commaTextValue(items, "DVResolution"), 1);
    if (dv < 0 || dv > static_cast<int>(TDVResolution::dvrDC))
        dv = static_cast<int>(TDVResolution::dvrFull);
    DVResolution = static_cast<TDVResolution>(dv);
    // The fallback 6 is pf24bit in the enum's order.
    int pf = parseInt(commaTextValue(items, "PixelFormat"), 6);
    if (pf < 0 || pf > static_cast<int>(TPixelFormat::pfCustom))
        pf = static_cast<int>(TPixelFormat::pf24bit);
    PixelFormat = static_cast<TPixelFormat>(pf);

    VCapSource = commaTextValue(items, "VCapSource");
    ACapSource = commaTextValue(items, "ACapSource");
    AComp = commaTextValue(items, "AComp");
    VComp = commaTextValue(items, "VComp");

    // Starting from a fresh format zeroes the fields the file does not keep, such as the major
    // type, format type and bits per sample.
    ACapMode = TAudioFormat{};
    ACapMode.subType = readGuid(items, "ACapModeMediaSubType");
    ACapMode.samplesPerSec = readInt(items, "ACapModeSampleRate");
    ACapMode.avgBytesPerSec = readInt(items, "ACapModeAvgSampleRate");
    ACapMode.sampleSize = static_cast<uint32_t>(readInt(items, "ACapModeSampleSize"));
    ACapMode.channels = readInt(items, "ACapModeChannels");

    VCapMode = TVideoFormat{};
    VCapMode.subType = readGuid(items, "VCapModeMediaSubType");
    VCapMode.width = readInt(items, "VCapModeWidth");
    VCapMode.height = readInt(items, "VCapModeHeight");
    VCapMode.bitCount = readInt(items, "VCapModeBits");

    // Invalid hex truncates the state at the first bad character.
    VCompState = fromHex(commaTextValue(items, "VCompState"));
}

std::vector<std::string> TGraphConfig::Items() const
{
    std::vector<std::string> items;
    // A switch is written only when off, because readSwitch treats an absent item as on.
    const auto offSwitch = [&](bool on, const char *name) {
        if (!on)
            items.push_back(std::string(name) + "=0");
    };
    const auto item = [&](const char *name, const std::string &value) {
        items.push_back(std::string(name) + "=" + value);
    };
    offSwitch(WantBitmaps, "WantBitmaps");
    offSwitch(WantCapture, "WantCapture");
    offSwitch(WantPreview, "WantPreview");
    offSwitch(WantDVAudio, "WantDVAudio");
    offSwitch(WantAudio, "WantAudio");
    offSwitch(WantAudioPreview, "WantAudioPreview");
    offSwitch(DoPreallocFile, "DoPreallocFile");
    offSwitch(UseTempFile, "UseTempFile");
    item("PreallocFileSize", std::to_string(PreallocFileSize));
    item("TempCaptureFileName", TempCaptureFileName);
    item("CaptureFileName", CaptureFileName);
    item("DVResolution", std::to_string(static_cast<int>(DVResolution)));
    item("PixelFormat", std::to_string(static_cast<int>(PixelFormat)));
    item("VCapSource", VCapSource);
    item("ACapSource", ACapSource);
    item("AComp", AComp);
    item("VComp", VComp);
    // A GUID is written as 32 hex digits in memory order, which readGuid reads back byte for byte.
    item("ACapModeMediaSubType", guidHex(ACapMode.subType));
    item("ACapModeSampleRate", std::to_string(ACapMode.samplesPerSec));
    item("ACapModeAvgSampleRate", std::to_string(ACapMode.avgBytesPerSec));
    item("ACapModeSampleSize", std::to_string(ACapMode.sampleSize));
    item("ACapModeChannels", std::to_string(ACapMode.channels));
    item("VCapModeMediaSubType", guidHex(VCapMode.subType));
    item("VCapModeWidth", std::to_string(VCapMode.width));
    item("VCapModeHeight", std::to_string(VCapMode.height));
    item("VCapModeBits", std::to_string(VCapMode.bitCount));
    item("VCompState", toHex(VCompState.data(), VCompState.size()));
    return items;
}

std::string TGraphConfig::ToText() const
{
    // joinCommaText quotes file names or device names that contain blanks, commas or quotes.
    return joinCommaText(Items());
}

bool TGraphConfig::LoadFromStream(std::istream &in)
{
    // Resetting first means a stream too short even for the count leaves the defaults in place.
    Reset();
    const RawText raw = readRaw(in);
    if (!raw.countComplete)
        return false;
    // FromText expects UTF-8, so the stored code page 1250 bytes are converted first. A short text
    // is still applied, but the false return tells the caller.
    FromText(cp1250ToUtf8(raw.bytes));
    return raw.textComplete;
}

bool TGraphConfig::SaveToStream(std::ostream &out) const
{
    const std::string bytes = utf8ToCp1250(ToText());
    char count[4];
    // The count is the size after conversion to code page 1250, which can differ from the UTF-8
    // length.
    putLittleEndian(static_cast<uint32_t>(bytes.size()), count);
    out.write(count, 4);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // The stream state after the flush reflects both writes and the flush.
    return static_cast<bool>(out);
}

GraphConfigItems readGraphConfigItems(std::istream &in)
{
    const RawText raw = readRaw(in);
    GraphConfigItems result;
    result.items = splitCommaText(cp1250ToUtf8(raw.bytes));
    // Items are returned even from a short file, but complete needs both the count and the text
    // whole.
    result.complete = raw.countComplete && raw.textComplete;
    return result;
}

} // namespace velano
