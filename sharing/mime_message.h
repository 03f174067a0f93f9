#pragma once

#include "curl_handle.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace velano::sharing {

// A header value that would break the header block (a line break in a guest's address
// or a subject): the message is not built.
class HeaderValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MailContent {
    std::string from; // the From header text (display name + <user>, or user)
    std::string to;   // recipients, comma-separated
    std::string subject;
    std::vector<std::string> bodyLines;   // the HTML body (UTF-8)
    std::vector<std::string> attachments; // full paths
};

// The message as libcurl's MIME structure, handed to one SMTP handle: the headers (Date,
// From, To, Subject, X-Mailer "Windows Live", high priority), a multipart/mixed body with
// the HTML part (UTF-8, quoted-printable, inline) and one base64 part per attachment.
// libcurl writes the boundaries, the transfer encodings and "Mime-Version"; what it has
// no encoder for (non-ASCII header text) is encoded here. Throws HeaderValueError for a
// header value with a line break and std::runtime_error for an unreadable attachment.
// Lives as long as the transfer that sends it.
class MailMime {
public:
    MailMime(CURL *easy, const MailContent &mail, std::chrono::system_clock::time_point now);
    MailMime(const MailMime &) = delete;
    MailMime &operator=(const MailMime &) = delete;

private:
    CurlMime m_mime;
    CurlList m_headers;
};

// The From header: display name + "<" + user + ">" (no blank between), or the bare user
// when the display name is empty. Non-ASCII display names are encoded (RFC 2047).
std::string fromHeader(const std::string &displayName, const std::string &user);

// The address inside "<" and ">", or the whole text trimmed when there are no brackets.
std::string emailAddressOf(const std::string &text);
// A recipient list split at commas that are not inside double quotes, each part trimmed.
std::vector<std::string> splitRecipients(const std::string &list);

void checkHeaderValue(const std::string &name, const std::string &value);

// An unstructured header value: as it is when ASCII, else one "=?UTF-8?B?...?=" word
// (libcurl's MIME API leaves header text as it is given).
std::string encodeHeaderText(const std::string &utf8Text);
// "Sun, 13 Dec 2026 14:05:09 +0100" in local time.
std::string rfc2822Date(std::chrono::system_clock::time_point now);

} // namespace velano::sharing
