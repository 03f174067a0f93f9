#pragma once

#include "share_report.h"

#include <string>
#include <vector>

namespace velano::sharing {

inline constexpr int kStatusEmailFailed = 22;
inline constexpr const char *kMailTemplate = "patterns/tmpemail.html";

// The HTML body before the upload: "patterns/tmpemail.html" with "#GIF#" (the photo's file
// name) and "#URLGIF#" (its full path, UrlEncodePl) replaced, or the one-line link when
// there is no template. "#URLGIFFILE#" is still in it.
std::string emailBody(const std::string &photoFile);

// The SMTP account and connection a mail uses: the four server settings, or the built-in
// account on port 465 when "email_useri" or "email_passi" is empty. Port 465 means
// implicit TLS, 587 STARTTLS, anything else plain SMTP (a port text that is not a number
// is 0).
struct SmtpChoice {
    std::string host;
    std::string user;
    std::string password;
    int port = 0;
    bool implicitTls = false;
    bool startTls = false;
    std::string server() const { return host + ":" + std::to_string(port); }
};
SmtpChoice chooseSmtpAccount();

// Sends the finished photo to address: photos over 100 bytes go to the gallery first and
// travel as a link, photos under 100 bytes as an attachment (exactly 100 bytes: neither).
// 0 sent or nothing to do (empty address), 1 failed. Sets status code 0 or 22 (and 20 from
// a failed upload before that) in the report; link receives the gallery link it built.
// Without viaGallery (the gallery switched off) nothing is uploaded: the photo travels
// as an attachment whatever its size.
int SendEmail(const std::string &photoFile, const std::string &address, ShareReport &report, std::string &link,
              bool viaGallery = true);

// Builds the message and sends it with SendSmtp. Throws HeaderValueError for a header
// value with a line break and std::runtime_error for an attachment that cannot be read.
bool SendMail(const std::string &user, const std::string &password, const std::string &host,
              const std::string &fromName, int timeoutMs, bool implicitTls, bool startTls,
              const std::vector<std::string> &attachments, const std::vector<std::string> &body,
              const std::string &subject, const std::string &recipient, int port);

} // namespace velano::sharing
