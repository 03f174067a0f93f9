#include "mime_message.h"

#include "atomic_file.h"
#include "http_client.h"
#include "text.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <ctime>
#include <filesystem>

namespace velano::sharing {
namespace {

constexpr const char *kCrLf = "\r\n";

bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string base64(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Lines of the text with any of CR LF, LF or CR as the break.
std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    return lines;
}

std::string quotedPrintableLine(std::string_view line)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    size_t lineLength = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        std::string piece;
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
            piece = static_cast<char>(c);
        } else {
            piece = {'=', hex[c >> 4], hex[c & 15]};
        }
        // Soft break so that no encoded line (with its "=") exceeds 76 characters.
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    }
    return out;
}

std::string quotedFileName(const std::string &name)
{
    return "\"" + encodeHeaderText(replaceAll(name, "\"", "'")) + "\"";
}

} // namespace

void checkHeaderValue(const std::string &name, const std::string &value)
{
    if (value.find_first_of("\r\n") != std::string::npos)
        throw HeaderValueError("line break in the " + name + " header refused");
}

std::string fromHeader(const std::string &displayName, const std::string &user)
{
    if (displayName.empty())
        return user;
    return encodeHeaderText(displayName) + "<" + user + ">";
}

std::string emailAddressOf(const std::string &text)
{
    const size_t open = text.find('<');
    if (open != std::string::npos) {
        const size_t close = text.find('>', open + 1);
        return trim(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    }
    return trim(text);
}

std::vector<std::string> splitRecipients(const std::string &list)
{
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false;
    for (const char c : list) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            parts.push_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!trim(current).empty() || !parts.empty())
        parts.push_back(trim(current));
    return parts;
}

std::string quotedPrintable(std::string_view utf8Text)
{
    std::string out;
    const std::vector<std::string> lines = splitLines(utf8Text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += kCrLf;
        out += quotedPrintableLine(lines[i]);
    }
    return out;
}

std::string base64Lines(std::string_view bytes)
{
    const std::string encoded = base64(bytes);
    std::string out;
    for (size_t i = 0; i < encoded.size(); i += 76) {
        out += encoded.substr(i, 76);
        out += kCrLf;
    }
    return out;
}

std::string encodeHeaderText(const std::string &utf8Text)
{
    if (isAscii(utf8Text))
        return utf8Text;
    return "=?UTF-8?B?" + base64(utf8Text) + "?=";
}

std::string rfc2822Date(std::chrono::system_clock::time_point now)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long offsetMinutes = local.tm_gmtoff / 60;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday],
                  local.tm_mday, months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offsetMinutes < 0 ? '-' : '+', std::labs(offsetMinutes) / 60, std::labs(offsetMinutes) % 60);
    return buffer;
}

std::string newBoundary()
{
    const quint64 a = QRandomGenerator::global()->generate64();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "=_Velano_%016llx", static_cast<unsigned long long>(a));
    return buffer;
}

std::string buildMailMessage(const MailContent &mail, std::chrono::system_clock::time_point now,
                             const std::string &boundary)
{
    checkHeaderValue("From", mail.from);
    checkHeaderValue("To", mail.to);
    checkHeaderValue("Subject", mail.subject);

    std::string m;
    m += "Date: " + rfc2822Date(now) + kCrLf;
    m += "From: " + mail.from + kCrLf;
    m += "To: " + mail.to + kCrLf;
    m += "Subject: " + encodeHeaderText(mail.subject) + kCrLf;
    m += std::string("X-Mailer: Windows Live") + kCrLf;
    m += std::string("X-Priority: 1 (Highest)") + kCrLf;
    m += std::string("X-MSMail-Priority: High") + kCrLf;
    m += std::string("Importance: High") + kCrLf;
    m += std::string("MIME-Version: 1.0") + kCrLf;
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrLf;
    m += kCrLf;
    m += std::string("This is a multi-part message in MIME format.") + kCrLf;

    std::string body;
    for (size_t i = 0; i < mail.bodyLines.size(); ++i) {
        if (i)
            body += kCrLf;
        body += mail.bodyLines[i];
    }
    m += kCrLf + std::string("--") + boundary + kCrLf;
    m += std::string("Content-Type: text/html; charset=UTF-8") + kCrLf;
    m += std::string("Content-Transfer-Encoding: quoted-printable") + kCrLf;
    m += std::string("Content-Disposition: inline") + kCrLf;
    m += std::string("Content-Description: HTML text") + kCrLf;
    m += kCrLf;
    m += quotedPrintable(body);

    for (const std::string &path : mail.attachments) {
        if (!std::filesystem::is_regular_file(path))
            throw std::runtime_error("Cannot open file \"" + path + "\"");
        const std::string bytes = readFileBytes(path);
        const std::string name = std::filesystem::path(path).filename().string();
        m += kCrLf + std::string("--") + boundary + kCrLf;
        m += "Content-Type: " + mimeTypeForFile(path) + "; name=" + quotedFileName(name) + kCrLf;
        m += std::string("Content-Transfer-Encoding: base64") + kCrLf;
        m += "Content-Disposition: attachment; filename=" + quotedFileName(name) + kCrLf;
        m += "Content-Description: " + encodeHeaderText("Attached file: " + name) + kCrLf;
        m += kCrLf;
        m += base64Lines(bytes);
    }
    m += kCrLf + std::string("--") + boundary + "--" + kCrLf;
    return m;
}

} // namespace velano::sharing
