/*
 * Sends mail over SMTP with libcurl and keeps the server's last replies for the caller. SendSmtp
 * sets up the handle (TLS mode, certificate checks, login, envelope, MIME body), collects every
 * server reply through the debug callback and, on failure, appends the error text. It then stores
 * the whole list in a process-wide conversation under a mutex. smtpConversation copies that list
 * out, and lastRefusalCode reads the refusal code from such a list.
 */
#include "smtp_client.h"

#include "clock.h"
#include "curl_handle.h"
#include "share_settings.h"
#include "text.h"

#include <cctype>
#include <mutex>

namespace velano::sharing {
namespace {

// Holds only the most recent call's replies; concurrent sends overwrite each other's, so a caller
// reads it right after its own SendSmtp.
std::mutex g_conversationMutex;
std::vector<std::string> g_conversation;

// Collects what the server said: libcurl hands SMTP replies over as incoming headers.
int collectReplies(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    // Data going out, TLS data and informational text are ignored; returning 0 lets the transfer
    // continue.
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto *lines = static_cast<std::vector<std::string> *>(userData);
    for (std::string &line : splitLines(std::string_view(data, size)))
        if (!line.empty())
            lines->push_back(std::move(line));
    return 0;
}

void setConversation(std::vector<std::string> lines)
{
    std::lock_guard lock(g_conversationMutex);
    g_conversation = std::move(lines);
}

} // namespace

SmtpTarget parseSmtpServer(const std::string &server)
{
    const size_t colon = server.find(':');
    // "mail.example:587" gives host "mail.example" and port "587"; with no colon the port is empty
    // and libcurl uses the scheme's default port.
    if (colon == std::string::npos)
        return {trim(server), ""};
    return {trim(server.substr(0, colon)), trim(server.substr(colon + 1))};
}

std::vector<std::string> smtpConversation()
{
    std::lock_guard lock(g_conversationMutex);
    return g_conversation;
}

int lastRefusalCode(const std::vector<std::string> &conversation)
{
    // The QUIT that follows a refusal is answered "221": only 4xx and 5xx replies count.
    for (auto it = conversation.rbegin(); it != conversation.rend(); ++it) {
        const std::string &line = *it;
        // Accepts "550", "550 text" and "550-text" (a multi-line reply); for ["250 OK", "550 no
        // such user", "221 Bye"] the backward scan returns 550.
        if (line.size() >= 3 && (line[0] == '4' || line[0] == '5') &&
            std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2])) &&
            (line.size() == 3 || line[3] == ' ' || line[3] == '-'))
            return std::stoi(line.substr(0, 3));
    }
    // 0 means no 4xx or 5xx reply was found.
    return 0;
}

std::string commaText(const std::vector<std::string> &items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        const std::string &item = items[i];
        // Items with a space, comma or quote, and empty items, are quoted with inner quotes
        // doubled: {"a", "b c", ""} gives a,"b c","".
        if (item.find_first_of(" ,\"") != std::string::npos || item.empty())
            out += "\"" + replaceAll(item, "\"", "\"\"") + "\"";
        else
            out += item;
    }
    return out;
}

bool SendSmtp(const std::string &from, const std::string &recipients, const std::string &server, int timeoutMs,
              const std::string &password, const std::string &user, const MailContent &message, bool implicitTls,
              bool startTls)
{
    std::vector<std::string> replies;
    std::string failure;
    bool ok = false;
    try {
        // Addresses reach the SMTP commands: a line break would add a command of its own.
        checkHeaderValue("From", from);
        checkHeaderValue("To", recipients);
        const SmtpTarget target = parseSmtpServer(server);
        std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + target.host;
        if (!target.port.empty())
            url += ":" + target.port;

        CurlEasy easy = makeCurlEasy();
        CURL *h = easy.get();
        char errorText[CURL_ERROR_SIZE] = {};
        checkCurl(curl_easy_setopt(h, CURLOPT_URL, url.c_str()), "SMTP address");
        checkCurl(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText), "error buffer");
        // Stops libcurl from using signals, which are not usable on a worker thread.
        checkCurl(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L), "signals");
        if (startTls && !implicitTls)
            checkCurl(curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL)), "STARTTLS");
        const bool verify = smtpVerifyPeer();
        checkCurl(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L), "certificate check");
        // 2 requires the certificate's name to match the host; both checks are off together when
        // "email_tlsverify" is off.
        checkCurl(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L), "host name check");
        const std::string caFile = smtpCaFile();
        if (!caFile.empty())
            checkCurl(curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str()), "CA file");
        // Without a user no login is attempted, and the password is ignored.
        if (!user.empty()) {
            checkCurl(curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str()), "user");
            checkCurl(curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str()), "password");
        }
        // Only the bare address, taken from a text like "Name <a@b>", goes into the envelope,
        // wrapped in angle brackets.
        const std::string mailFrom = "<" + emailAddressOf(from) + ">";
        checkCurl(curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.c_str()), "sender");
        CurlList rcpt;
        for (const std::string &recipient : splitRecipients(recipients))
            rcpt.append("<" + emailAddressOf(recipient) + ">");
        checkCurl(curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get()), "recipients");

        // Built with the handle and kept in scope until curl_easy_perform has finished.
        const MailMime mime(h, message, clock().now());
        // libcurl calls the debug function only while VERBOSE is on, so this option enables the
        // reply collection.
        checkCurl(curl_easy_setopt(h, CURLOPT_VERBOSE, 1L), "replies");
        checkCurl(curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &collectReplies), "replies");
        checkCurl(curl_easy_setopt(h, CURLOPT_DEBUGDATA, &replies), "replies");
        IdleWatch watch(timeoutMs, nullptr);
        watch.install(h);

        const CURLcode code = curl_easy_perform(h);
        ok = code == CURLE_OK;
        // The time-out is checked first, so its message wins over curl's own error text.
        if (watch.timedOut())
            failure = "SMTP time-out after " + std::to_string(timeoutMs) + " ms";
        else if (!ok)
            failure = errorText[0] ? errorText : curl_easy_strerror(code);
    } catch (const std::exception &e) {
        ok = false;
        failure = e.what();
    }
    if (!ok)
        replies.push_back(failure);
    // Stored on every call, success or failure, replacing the previous conversation.
    setConversation(std::move(replies));
    return ok;
}

} // namespace velano::sharing
