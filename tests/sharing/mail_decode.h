/*
 * Decoders the sharing tests use to read recorded mail: quoted-printable and Base64 bodies back to
 * bytes, and one header's value taken from the header block. They expect well-formed input as the
 * test peers record it.
 */
#pragma once

#include <QByteArray>

#include <string>

namespace velano::testing {

// Decodes quoted-printable text (soft line breaks removed).
inline std::string decodeQuotedPrintable(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        // An '=' followed by CRLF is a soft line break, so both characters are skipped and nothing
        // is added.
        if (text.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
            continue;
        }
        // Otherwise the two characters after '=' are a hex byte, so "=3D" gives '='; std::stoi
        // throws when they are not hex.
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

inline std::string decodeBase64(const std::string &text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

// The header block's value of name (first occurrence), "" when absent.
inline std::string headerValue(const std::string &message, const std::string &name)
{
    // The CRLF prefix lets the first header match the same key as the rest; the match is
    // case-sensitive and needs exactly ": ".
    const std::string key = "\r\n" + name + ": ";
    // Only text before the first blank line is searched, so body text never matches; with no blank
    // line the whole message is searched.
    const std::string head = "\r\n" + message.substr(0, message.find("\r\n\r\n"));
    const size_t at = head.find(key);
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size();
    // For the last header find returns npos, and npos - start still makes substr take the rest.
    return head.substr(start, head.find("\r\n", start) - start);
}

} // namespace velano::testing
