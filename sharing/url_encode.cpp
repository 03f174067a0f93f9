/*
 * Converts text between the booth's encodings: two URL escapers, one by a fixed table over UTF-8
 * text and one over the Windows-1250 bytes of a form value, and a reader that keeps outside bytes
 * when they are valid UTF-8 and reads them as Windows-1250 otherwise. isValidUtf8 is the test
 * textFromBytes uses to make that choice.
 */
#include "url_encode.h"

#include "text.h"

#include <array>
#include <cstdint>
#include <utility>

namespace velano::sharing {
namespace {

// One table entry: the UTF-8 byte sequence to look for and the escape written in its place.
struct PlEscape {
    std::string_view utf8;
    const char *code;
};

// Exactly the 24 characters the gallery and the Facebook tool expect escaped.
constexpr std::array<PlEscape, 24> kPlEscapes{{
    {"ą", "%B9"}, {"ć", "%E6"}, {"ę", "%EA"}, {"ł", "%B3"}, {"ń", "%F1"}, {"ó", "%F3"}, {"ś", "%9C"},  {"ż", "%BF"},
    {"ź", "%9F"}, {"Ą", "%A5"}, {"Ć", "%C6"}, {"Ę", "%CA"}, {"Ł", "%A3"}, {"Ń", "%D1"}, {"Ó", "%D3"},  {"Ś", "%8C"},
    {"Ż", "%AF"}, {"Ź", "%8F"}, {" ", "%20"}, {"#", "%23"}, {"=", "%3D"}, {"?", "%3F"}, {"\\", "%5C"}, {"%", "%25"},
}};

// Bytes that formUrlEncode copies unchanged; space never reaches this test because the caller
// turns it into "+" first.
bool isFormUnreserved(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '@':
    case '_':
        return true;
    default:
        return false;
    }
}

} // namespace

// A single left-to-right pass: at each position the first table entry whose UTF-8 bytes start
// there is written and its bytes skipped. The "%" of an escape already written is therefore never
// escaped again, so "a b%" gives "a%20b%25".
std::string UrlEncodePl(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const PlEscape &e : kPlEscapes) {
            if (text.substr(i, e.utf8.size()) == e.utf8) {
                out += e.code;
                i += e.utf8.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

std::string formUrlEncode(std::string_view utf8Text)
{
    static const char *hex = "0123456789abcdef";
    const std::string bytes = utf8ToCp1250(utf8Text);
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Example: "a b&" gives "a+b%26". The space becomes "+", and "&" is not unreserved, so its
        // byte 0x26 goes out as "%" and two lower-case hex digits.
        if (c == ' ') {
            out += '+';
        } else if (isFormUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool isValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Every continuation byte the lead byte announces must lie inside the input, so a sequence
        // cut off at the end fails.
        if (i + extra >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point each length may carry. With this check overlong forms such as C0
        // 80 fail, as do values past U+10FFFF and UTF-16 surrogates.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string textFromBytes(std::string_view bytes)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return cp1250ToUtf8(bytes);
}

} // namespace velano::sharing
