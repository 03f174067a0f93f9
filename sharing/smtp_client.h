#pragma once

#include "mime_message.h"

#include <string>
#include <vector>

namespace velano::sharing {

// Where and how to reach the SMTP server: "host:port" (the port text after the first
// ":", trimmed; the protocol's default port when there is none).
struct SmtpTarget {
    std::string host;
    std::string port;
};
SmtpTarget parseSmtpServer(const std::string &server);

// One SMTP session over libcurl: connect (implicit TLS when asked), greet, STARTTLS when
// asked (then required: the password never travels in the clear on that port), log in
// when a user is given and the server offers AUTH, MAIL FROM with the address part of
// from (and the message size where libcurl knows it before sending), one RCPT TO per
// recipient (commas inside double quotes do not split; the first refusal stops), DATA
// with the message built by MailMime, QUIT. True when every step succeeded.
// The server's replies replace the process-wide conversation log, whatever happened.
bool SendSmtp(const std::string &from, const std::string &recipients, const std::string &server, int timeoutMs,
              const std::string &password, const std::string &user, const MailContent &message, bool implicitTls,
              bool startTls);

// The replies of the last session (one line per reply line), and on failure the client's
// own error as the last line.
std::vector<std::string> smtpConversation();

// The code of the server's last refusal in a conversation (a 4xx or 5xx reply; 0 when it
// refused nothing): a 5xx will be refused again, a 4xx or no refusal may pass later.
int lastRefusalCode(const std::vector<std::string> &conversation);

// TStrings-style comma text: items joined by ",", an item with a blank, comma or double
// quote put in double quotes with its quotes doubled.
std::string commaText(const std::vector<std::string> &items);

} // namespace velano::sharing
