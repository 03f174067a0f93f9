#pragma once

#include <string>

namespace velano::sharing {

// Addresses, accounts and keys of the outside services. Every one is a setting in
// "options" whose default is the value the booth ships with, so an operator can point
// the booth at other servers and a test at its own peers. The host names below are
// placeholders of this project: an installation sets the real ones.
inline constexpr const char *kDefaultGalleryServer = "http://gallery.velano-booth.example";
inline constexpr const char *kDefaultSmtpHost = "smtp.velano-booth.example";
inline constexpr const char *kDefaultSmtpSender = "booth@velano-booth.example";
inline constexpr const char *kDefaultSmtpPassword = "Plomb7395Gusto";
inline constexpr int kBuiltInSmtpPort = 465;
// Gateway dialects are recognised by these fragments of the configured gateway address.
inline constexpr const char *kGatewayADomain = "smsgate-a.example";
inline constexpr const char *kGatewayBDomain = "bramka-b.example";
inline constexpr const char *kDefaultSmsUrl = "https://api.smsgate-a.example/sms.do";
// Request keys agreed with the gallery server.
inline constexpr const char *kDefaultUploadKey = "v7k";
inline constexpr const char *kDefaultFacebookWord = "lustr";
inline constexpr const char *kDefaultFacebookLetter = "q";

inline constexpr int kHttpTimeoutMs = 28000;
inline constexpr int kSmtpTimeoutMs = 10000;

// "gallery_server": scheme and host of the gallery, without a trailing "/".
std::string galleryServer();
// "www" and "uploadwww": the upload scripts (defaults follow "gallery_server").
std::string uploadUrlMail();
std::string uploadUrlWww();
// Connect, send and receive time-out of the gallery and gateway requests ("http_timeout_ms").
int httpTimeoutMs();

std::string uploadKey();      // "upload_key"
std::string facebookWord();   // "upload_fbword"
std::string facebookLetter(); // "upload_fbletter"

// The booth's own SMTP account, used when the operator left user or password empty.
struct SmtpAccount {
    std::string host;
    std::string user;
    std::string password;
    int port = kBuiltInSmtpPort;
};
SmtpAccount builtInSmtpAccount(); // "email_host_builtin", "email_user_builtin", "email_pass_builtin" (encoded)

// Which of the two gateway dialects the SMS form speaks ("sms_dialect"): "auto" (the
// default) chooses by the gateway domains inside "url_sms", so the shipped address keeps
// working; "A" or "B" names the dialect of a gateway at any other address. Any other
// text counts as "auto".
enum class SmsDialect { ByAddress, A, B };
inline constexpr const char *kDefaultSmsDialect = "auto";
SmsDialect smsDialect();
SmsDialect parseSmsDialect(const std::string &text);

// Certificate checks of the SMTP connection: "email_tlsverify" ("1" checks the server's
// certificate and name) and "email_cafile" (a CA file to trust instead of the system's
// certificate store; empty uses the system's).
bool smtpVerifyPeer();
std::string smtpCaFile();

} // namespace velano::sharing
