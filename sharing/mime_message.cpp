/*
 * Builds an e-mail as libcurl's MIME structure for an SMTP transfer. MailMime checks the From, To
 * and Subject values for line breaks, collects the top-level headers, adds one HTML part and one
 * part per attachment, and only then attaches headers and body to the easy handle. The free
 * helpers make header text: RFC 2047 encoding of non-ASCII text, the From value, the date, and
 * parsing of recipient lists.
 */
#include "mime_message.h"

#include "http_client.h"
#include "text.h"

#include <QByteArray>

#include <ctime>
#include <filesystem>

namespace velano::sharing {
namespace {

bool isAscii(std::string_view text)
{
    // The check is per byte, so any UTF-8 multibyte character makes the text non-ASCII.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string quotedFileName(const std::string &name)
{
    // Double quotes become apostrophes so the name cannot end the quoted string early: a"b.jpg
    // gives "a'b.jpg". Non-ASCII names become one encoded word inside the quotes.
    return "\"" + encodeHeaderText(replaceAll(name, "\"", "'")) + "\"";
}

curl_mimepart *addPart(curl_mime *mime)
{
    curl_mimepart *part = curl_mime_addpart(mime);
    if (!part)
        throw std::runtime_error("out of memory building the mail");
    return part;
}

// Hands a part its own header lines; libcurl frees the list with the part.
void setPartHeaders(curl_mimepart *part, const std::vector<std::string> &lines)
{
    CurlList list;
    for (const std::string &line : lines)
        list.append(line);
    // The 1 hands ownership to the part. The CurlList is released only after that succeeds, so on
    // a throw it still frees the list itself.
    checkCurl(curl_mime_headers(part, list.get(), 1), "part headers");
    static_cast<void>(list.release());
}

void addHtmlPart(curl_mime *mime, const std::vector<std::string> &bodyLines)
{
    std::string body;
    // Lines are joined with CRLF and no trailing break: {"a","b"} gives "a\r\nb".
    for (size_t i = 0; i < bodyLines.size(); ++i) {
        if (i)
            body += "\r\n";
        body += bodyLines[i];
    }
    curl_mimepart *part = addPart(mime);
    checkCurl(curl_mime_data(part, body.data(), body.size()), "HTML text");
    checkCurl(curl_mime_type(part, "text/html; charset=UTF-8"), "HTML type");
    checkCurl(curl_mime_encoder(part, "quoted-printable"), "HTML encoding");
    setPartHeaders(part, {"Content-Disposition: inline", "Content-Description: HTML text"});
}

void addAttachment(curl_mime *mime, const std::string &path)
{
    std::error_code ec;
    // The error_code overload turns any filesystem error into false, and so into the same "Cannot
    // open file" error.
    if (!std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error("Cannot open file \"" + path + "\"");
    const std::string name = std::filesystem::path(path).filename().string();
    curl_mimepart *part = addPart(mime);
    if (curl_mime_filedata(part, path.c_str()) != CURLE_OK)
        throw std::runtime_error("Cannot open file \"" + path + "\"");
    // The file name goes into the headers below, encoded; libcurl's own would be raw bytes.
    checkCurl(curl_mime_filename(part, nullptr), "file name");
    // The name is also given as the type's name parameter, in the same quoted and encoded form as
    // the Content-Disposition filename.
    checkCurl(curl_mime_type(part, (mimeTypeForFile(path) + "; name=" + quotedFileName(name)).c_str()), "type");
    checkCurl(curl_mime_encoder(part, "base64"), "attachment encoding");
    setPartHeaders(part, {"Content-Disposition: attachment; filename=" + quotedFileName(name),
                          "Content-Description: " + encodeHeaderText("Attached file: " + name)});
}

} // namespace

void checkHeaderValue(const std::string &name, const std::string &value)
{
    // CR or LF alone is enough to refuse the value.
    if (value.find_first_of("\r\n") != std::string::npos)
        throw HeaderValueError("line break in the " + name + " header refused");
}

std::string fromHeader(const std::string &displayName, const std::string &user)
{
    if (displayName.empty())
        return user;
    // Only the display name is encoded; the user part is used as given.
    return encodeHeaderText(displayName) + "<" + user + ">";
}

std::string emailAddressOf(const std::string &text)
{
    const size_t open = text.find('<');
    if (open != std::string::npos) {
        // Only the first '<' counts. A missing '>' takes the rest of the text: "Name <a" gives
        // "a".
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
        // Quote characters toggle the state and are kept in the part, so "\"x, y\" <a>, b" splits
        // into two parts.
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            parts.push_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // A blank input gives no parts. A trailing comma after at least one part adds an empty last
    // part: "a," gives {"a", ""}.
    if (!trim(current).empty() || !parts.empty())
        parts.push_back(trim(current));
    return parts;
}

std::string encodeHeaderText(const std::string &utf8Text)
{
    if (isAscii(utf8Text))
        return utf8Text;
    const QByteArray bytes(utf8Text.data(), static_cast<qsizetype>(utf8Text.size()));
    // The whole text becomes a single base64 word over its UTF-8 bytes.
    return "=?UTF-8?B?" + bytes.toBase64().toStdString() + "?=";
}

std::string rfc2822Date(std::chrono::system_clock::time_point now)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // tm_gmtoff counts seconds east of UTC: 3600 gives 60 minutes and "+0100", and -16200 gives
    // -270 and "-0430".
    const long offsetMinutes = local.tm_gmtoff / 60;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday],
                  local.tm_mday, months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offsetMinutes < 0 ? '-' : '+', std::labs(offsetMinutes) / 60, std::labs(offsetMinutes) % 60);
    return buffer;
}

MailMime::MailMime(CURL *easy, const MailContent &mail, std::chrono::system_clock::time_point now)
    : m_mime(curl_mime_init(easy))
{
    // The values are checked before anything is built, so a bad value throws with no headers
    // collected.
    checkHeaderValue("From", mail.from);
    checkHeaderValue("To", mail.to);
    checkHeaderValue("Subject", mail.subject);
    if (!m_mime)
        throw std::runtime_error("out of memory building the mail");
    // For a mail libcurl makes the root multipart/mixed and adds "Mime-Version: 1.0".
    m_headers.append("Date: " + rfc2822Date(now));
    // From and To go out as given. Any encoding of a display name must already be done, as
    // fromHeader does.
    m_headers.append("From: " + mail.from);
    m_headers.append("To: " + mail.to);
    m_headers.append("Subject: " + encodeHeaderText(mail.subject));
    m_headers.append("X-Mailer: Windows Live");
    m_headers.append("X-Priority: 1 (Highest)");
    m_headers.append("X-MSMail-Priority: High");
    m_headers.append("Importance: High");
    addHtmlPart(m_mime.get(), mail.bodyLines);
    // Attachments keep their order. The first unreadable one throws, and the members already built
    // free themselves.
    for (const std::string &path : mail.attachments)
        addAttachment(m_mime.get(), path);
    // The handle gets the header list and the MIME tree only after everything was built, so a
    // throw never leaves it pointing at freed structures.
    checkCurl(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers.get()), "mail headers");
    checkCurl(curl_easy_setopt(easy, CURLOPT_MIMEPOST, m_mime.get()), "mail body");
}

} // namespace velano::sharing
