/*
 * Builds and sends the guest's photo mail. SendEmail takes the HTML body from emailBody. When the
 * gallery is used and the photo is over 100 bytes, it uploads the photo through UploadForMail and
 * puts galleryLink in place of kLinkPlaceholder; without the gallery the placeholder is blanked.
 * It then picks the account with chooseSmtpAccount and hands everything to SendMail, which builds
 * the MIME message and passes it to SendSmtp. The outcome is written to the report as status 0 or
 * kStatusEmailFailed, with the failure text taken from the SMTP exchange or from a thrown
 * exception.
 */
#include "email.h"

#include "atomic_file.h"
#include "clock.h"
#include "gallery_upload.h"
#include "mime_message.h"
#include "paths.h"
#include "settings.h"
#include "share_settings.h"
#include "sms_gateway.h"
#include "smtp_client.h"
#include "text.h"
#include "url_encode.h"

#include <filesystem>
#include <system_error>

namespace velano::sharing {
namespace {

constexpr const char *kDefaultSubject = "Fotografia z programu Velano";

// Returns -1 for a missing path, a directory or a size error, so in SendEmail such a photo counts
// as small and is put in as an attachment.
long long fileSize(const std::string &path)
{
    std::error_code ec;
    // The error_code overloads keep both filesystem calls from throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return -1;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

} // namespace

std::string emailBody(const std::string &photoFile)
{
    // The template is optional: when the check fails, the body is a single link whose href is
    // kLinkPlaceholder, for SendEmail to fill in or blank.
    const std::filesystem::path templatePath = resolvePath(kMailTemplate);
    const std::string name = fileNameOf(photoFile);
    std::error_code ec;
    if (std::filesystem::is_regular_file(templatePath, ec)) {
        std::string body = textFromBytes(readFileBytes(templatePath));
        body = replaceAll(std::move(body), "#GIF#", name);
        // The full path, not the bare name, goes into this marker.
        return replaceAll(std::move(body), "#URLGIF#", UrlEncodePl(photoFile));
    }
    return std::string("<a href=\"") + kLinkPlaceholder + "\">" + name + "</a>";
}

SmtpChoice chooseSmtpAccount()
{
    SmtpChoice choice;
    choice.host = getfieldbyini("email_hosti", "");
    const std::string portText = getfieldbyini("email_porti", "");
    choice.user = getfieldbyini("email_useri", "");
    choice.password = getfieldbyini("email_passi", "", true);
    choice.port = parseInt(portText, 0);
    // Only user and password decide the fallback: an empty host with a user and password set is
    // kept, and the built-in account replaces all four values together.
    if (choice.user.empty() || choice.password.empty()) {
        const SmtpAccount builtIn = builtInSmtpAccount();
        choice.host = builtIn.host;
        choice.user = builtIn.user;
        choice.password = builtIn.password;
        choice.port = builtIn.port;
    }
    // The TLS mode follows the port alone, for either account: for example 465 gives implicitTls
    // and not startTls, and 25 gives neither.
    choice.implicitTls = choice.port == 465;
    choice.startTls = choice.port == 587;
    return choice;
}

int SendEmail(const std::string &photoFile, const std::string &address, ShareReport &report, std::string &link,
              bool viaGallery)
{
    // An empty address counts as nothing to do: report and link are left untouched.
    if (address.empty())
        return 0;
    bool sent = false;
    std::string failure;
    try {
        std::string body = emailBody(photoFile);
        const std::string subject = getfieldbyini("emailsubi", kDefaultSubject);
        // Traced: via the gallery with 5000 bytes, the photo is uploaded, the link is filled in
        // and nothing is attached; with 40 bytes it is attached; without the gallery it is
        // attached at any size.
        const long long size = fileSize(photoFile);
        if (!viaGallery) {
            body = replaceAll(std::move(body), kLinkPlaceholder, std::string());
        } else if (size > 100) {
            // The mail goes out with the link even when the gallery did not answer.
            UploadForMail("", subject, photoFile, body, report);
            // link is assigned only on this branch; on the others the caller's value stays as it
            // was.
            link = galleryLink(photoFile);
            body = replaceAll(std::move(body), kLinkPlaceholder, link);
        }

        const SmtpChoice smtp = chooseSmtpAccount();
        std::vector<std::string> attachments;
        if (size < 100 || !viaGallery)
            attachments.push_back(photoFile);
        sent = SendMail(smtp.user, smtp.password, smtp.host, getfieldbyini("emailnamei", "Velano"), kSmtpTimeoutMs,
                        smtp.implicitTls, smtp.startTls, attachments, {body}, subject, address, smtp.port);
        if (!sent)
            failure = commaText(smtpConversation());
    } catch (const std::exception &e) {
        // The message could not even be built (no photo, a refused header value): nothing
        // was sent, and the guest is told so like any other failed mail.
        sent = false;
        failure = e.what();
    }
    if (sent) {
        report.log("Message send email: OK - " + address, true);
        report.setStatus(0);
        return 0;
    }
    report.log("Message send email: " + failure, true);
    report.setStatus(kStatusEmailFailed);
    return 1;
}

bool SendMail(const std::string &user, const std::string &password, const std::string &host,
              const std::string &fromName, int timeoutMs, bool implicitTls, bool startTls,
              const std::vector<std::string> &attachments, const std::vector<std::string> &body,
              const std::string &subject, const std::string &recipient, int port)
{
    MailContent mail;
    // The same From value serves as the header and as the envelope sender passed to SendSmtp.
    mail.from = fromHeader(fromName, user);
    mail.to = recipient;
    mail.subject = subject;
    mail.bodyLines = body;
    mail.attachments = attachments;
    // Each message gets the clock's current time and a fresh MIME boundary.
    const std::string message = buildMailMessage(mail, clock().now(), newBoundary());
    return SendSmtp(mail.from, mail.to, host + ":" + std::to_string(port), timeoutMs, password, user, message,
                    implicitTls, startTls);
}

} // namespace velano::sharing
