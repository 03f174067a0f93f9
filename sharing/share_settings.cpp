/*
 * Reads the sharing settings from "options", each with a built-in default, and normalises the few
 * that need it.
 */
#include "share_settings.h"

#include "settings.h"
#include "text.h"

namespace velano::sharing {

std::string galleryServer()
{
    std::string server = trim(getfieldbyini("gallery_server", kDefaultGalleryServer));
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server;
}

std::string uploadUrlMail()
{
    // The default follows galleryServer, but a set "www" value is used as given.
    return getfieldbyini("www", galleryServer() + "/imageupload.php");
}

std::string uploadUrlWww()
{
    return getfieldbyini("uploadwww", galleryServer() + "/imageuploadl.php");
}

int httpTimeoutMs()
{
    const int ms = parseInt(getfieldbyini("http_timeout_ms", std::to_string(kHttpTimeoutMs)), 0);
    // A value that parses to 0 or less, or falls back to 0, gives 28000 ms.
    return ms > 0 ? ms : kHttpTimeoutMs;
}

std::string uploadKey()
{
    return getfieldbyini("upload_key", kDefaultUploadKey);
}

std::string facebookWord()
{
    return getfieldbyini("upload_fbword", kDefaultFacebookWord);
}

std::string facebookLetter()
{
    return getfieldbyini("upload_fbletter", kDefaultFacebookLetter);
}

SmtpAccount builtInSmtpAccount()
{
    SmtpAccount account;
    account.host = getfieldbyini("email_host_builtin", kDefaultSmtpHost);
    account.user = getfieldbyini("email_user_builtin", kDefaultSmtpSender);
    // The password is read with getfieldbyini's third argument set to true; the port is fixed,
    // with no setting.
    account.password = getfieldbyini("email_pass_builtin", kDefaultSmtpPassword, true);
    account.port = kBuiltInSmtpPort;
    return account;
}

SmsDialect parseSmsDialect(const std::string &text)
{
    const std::string name = trim(text);
    // Trimmed and case-insensitive, so " b " selects B; "auto" and any other text select
    // ByAddress.
    if (equalsNoCase(name, "A"))
        return SmsDialect::A;
    if (equalsNoCase(name, "B"))
        return SmsDialect::B;
    return SmsDialect::ByAddress;
}

SmsDialect smsDialect()
{
    return parseSmsDialect(getfieldbyini("sms_dialect", kDefaultSmsDialect));
}

bool smtpVerifyPeer()
{
    return isOn(getfieldbyini("email_tlsverify", "1"));
}

std::string smtpCaFile()
{
    return getfieldbyini("email_cafile", "@sp");
}

} // namespace velano::sharing
