/*
 * Converts text between UTF-8 in memory and Windows code pages through iconv, and supplies small
 * string, number-parsing and rounding helpers. Every encoding path runs through convert, which
 * grows its output buffer as needed and replaces what iconv rejects instead of failing. The bytes
 * Windows-1250 leaves undefined are carried as the control characters of the same number, so they
 * survive a read and a write. fromCodePage and toCodePage each stack two conversions: text the
 * store decoded as Windows-1250 is turned back into its raw bytes and decoded with its real code
 * page, or the reverse. ASCII-only input skips iconv, since it is identical in all these
 * encodings.
 */
#include "text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace velano {
namespace {

// The five bytes Windows-1250 assigns no character.
bool isCp1250Gap(unsigned char byte)
{
    return byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
}

// One conversion with iconv; invalid or unmappable input becomes "?".
std::string convert(std::string_view input, const std::string &fromName, const std::string &toName)
{
    const char *from = fromName.c_str();
    const char *to = toName.c_str();
    // iconv_open takes the target encoding first, then the source.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    std::string out;
    // Four output bytes per input byte plus slack covers the widest UTF-8 result of a single-byte
    // source, so E2BIG is rare; the buffer still doubles when it happens.
    out.resize(input.size() * 4 + 16);
    char *in = const_cast<char *>(input.data());
    size_t inLeft = input.size();
    char *outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // A result other than -1 means iconv consumed all the input, so the loop ends; on -1,
        // errno tells why it stopped and in/inLeft point at the offending spot.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            // Resizing may move the buffer, so the write position is kept as an offset and rebuilt
            // afterwards.
            const size_t used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: a byte Windows-1250 leaves undefined travels as the control
        // character of the same number and back, so a file read and written again keeps
        // every byte; anything else skips one input character (a whole UTF-8 sequence)
        // and is marked "?".
        std::string replacement = "?";
        size_t skip = 1;
        const auto lead = static_cast<unsigned char>(*in);
        if (std::string_view(from) == "UTF-8") {
            // The lead byte fixes the sequence length: 0xE2 gives 3, 0xC5 gives 2, and a stray
            // continuation byte such as 0x9A gives 1; clamping to inLeft covers a sequence cut off
            // at the end of input (EINVAL).
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            skip = std::min(skip, inLeft);
            // Only after the clamp is in[1] known to exist; example: UTF-8 C2 81 cannot be written
            // in Windows-1250, so the single byte 0x81 is emitted instead.
            if (skip == 2 && lead == 0xC2 && isCp1250Gap(static_cast<unsigned char>(in[1])))
                replacement = std::string(1, in[1]);
        } else if (fromName == "WINDOWS-1250" && isCp1250Gap(lead)) {
            // The reverse case: byte 0x90 becomes C2 90, the UTF-8 form of control character 0x90.
            replacement = {static_cast<char>(0xC2), static_cast<char>(lead)};
        }
        in += skip;
        inLeft -= skip;
        // The room left may be smaller than a two-byte replacement, so the buffer grows before the
        // copy.
        if (outLeft < replacement.size()) {
            const size_t used = outPtr - out.data();
            out.resize(out.size() * 2 + replacement.size());
            outPtr = out.data() + used;
            outLeft = out.size() - used;
        }
        outPtr = std::copy(replacement.begin(), replacement.end(), outPtr);
        outLeft -= replacement.size();
    }
    iconv_close(cd);
    // Drops the unused tail of the buffer.
    out.resize(outPtr - out.data());
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

std::string cp1250ToUtf8(std::string_view bytes)
{
    // ASCII is the same in both encodings, so such input, empty input included, is returned
    // without opening iconv.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    return convert(bytes, "WINDOWS-1250", "UTF-8");
}

std::string utf8ToCp1250(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    return convert(text, "UTF-8", "WINDOWS-1250");
}

// Maps a font charset number to a Windows code page, e.g. 204 gives 1251 and 178 gives 1256; any
// unlisted value gives 1252.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 238:
        return 1250;
    case 204:
        return 1251;
    case 128:
        return 932;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    default:
        return 1252;
    }
}

namespace {

std::string codePageName(int codePage)
{
    // Builds the iconv name: 1250 to 1258 give names such as "WINDOWS-1251", anything else "CP"
    // plus the number, e.g. "CP932".
    return codePage >= 1250 && codePage <= 1258 ? "WINDOWS-" + std::to_string(codePage)
                                                : "CP" + std::to_string(codePage);
}

} // namespace

std::string fromCodePage(std::string_view storedText, int codePage)
{
    // Text of a Windows-1250 file is already decoded correctly by the store.
    if (codePage == 1250)
        return std::string(storedText);
    // Recovers the file's original bytes; the undefined bytes come back too, because cp1250ToUtf8
    // turned them into control characters that utf8ToCp1250 maps back.
    const std::string bytes = utf8ToCp1250(storedText);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return bytes;
    return convert(bytes, codePageName(codePage), "UTF-8");
}

std::string toCodePage(std::string_view text, int codePage)
{
    // Going through Windows-1250 and back replaces each character it lacks with "?", so the result
    // matches what the file will hold.
    if (codePage == 1250)
        return cp1250ToUtf8(utf8ToCp1250(text));
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    // Encodes into the target code page, then reads those bytes as Windows-1250, so the store,
    // which writes Windows-1250, puts exactly these bytes on disk.
    return cp1250ToUtf8(convert(text, "UTF-8", codePageName(codePage)));
}

// Example: "a\r\n\nb\n" gives "a", "" and "b"; empty text gives no lines, and "\n" alone gives one
// empty line.
std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // find returns npos when no LF remains; min turns that into the text's end so the last
        // line is taken whole.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::string trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string toLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // Comparing sizes first skips both lowercase copies when lengths differ; only ASCII letters
    // fold, other bytes must match exactly.
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

bool containsNoCase(std::string_view haystack, std::string_view needle)
{
    // An empty needle is found at position 0, so it always counts as contained.
    return toLowerAscii(haystack).find(toLowerAscii(needle)) != std::string::npos;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    // An empty pattern would match at every position and the loop would never end.
    if (from.empty())
        return text;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continuing after the inserted text keeps it from being matched again: replacing "a" with
        // "aa" in "a" stops at "aa".
        pos += to.size();
    }
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's length, so a prefix longer than the text just compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    // The size check is needed here because substr with a start past the end throws out_of_range.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

int parseInt(std::string_view text, int fallback)
{
    const std::string t = trim(text);
    if (t.empty())
        return fallback;
    const char *first = t.data();
    const char *last = t.data() + t.size();
    // A leading '+' is dropped here because from_chars accepts only '-'.
    if (*first == '+')
        ++first;
    int value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // Rejects overflow and trailing text: "12a" and "1 2" give the fallback.
    if (ec != std::errc() || ptr != last)
        return fallback;
    return value;
}

double parseDecimal(std::string_view text, double fallback)
{
    std::string t = trim(text);
    // Example: " 3,50 " becomes "3.50" and parses to 3.5.
    std::replace(t.begin(), t.end(), ',', '.');
    if (t.empty())
        return fallback;
    const char *first = t.data();
    const char *last = t.data() + t.size();
    if (*first == '+')
        ++first;
    double value = 0;
    // Fixed format rejects exponents: "1e5" stops after "1", leaves ptr short of the end and gives
    // the fallback.
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    // from_chars also reads "inf" and "nan", which the isfinite test turns into the fallback.
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return fallback;
    return value;
}

std::string formatDecimal(double value)
{
    char buffer[64];
    // Ten decimals, then trailing zeros and a bare point are cut: 2.5 prints "2.5000000000",
    // shrinks to "2.5" and becomes "2,5"; 3.0 ends as "3".
    std::snprintf(buffer, sizeof buffer, "%.10f", value);
    std::string out = buffer;
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0')
            out.pop_back();
        if (!out.empty() && out.back() == '.')
            out.pop_back();
    }
    // A tiny negative such as -1e-12 prints as "-0.0000000000" and would end as "-0".
    if (out == "-0")
        out = "0";
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

namespace {

// A whole double as long long, stopping at the type's limits (NaN gives 0), since a
// cast of a value out of range is undefined.
long long saturatingCast(double whole)
{
    constexpr double kLimit = 9.2e18; // below 2^63, so both ends convert exactly
    if (std::isnan(whole))
        return 0;
    // clamp keeps the value within plus or minus 9.2e18, which long long holds, so the cast is
    // defined.
    return static_cast<long long>(std::clamp(whole, -kLimit, kLimit));
}

} // namespace

long long truncToInt(double value)
{
    // Example: -2.7 gives -2.
    return saturatingCast(std::trunc(value));
}

long long roundHalfAway(double value)
{
    // std::round sends halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return saturatingCast(std::round(value));
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace velano
