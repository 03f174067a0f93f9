/*
 * Builds and posts the SMS gateway's form and reads its plain-text answer. buildSmsForm picks the
 * form fields by the gateway domains found in the address. isGatewayRefusal looks for refusal
 * words in the answer, and sendSmsHalf ties these together into the result that PublishPhoto
 * continues with.
 */
#include "sms_gateway.h"

#include "http_client.h"
#include "settings.h"
#include "share_settings.h"
#include "text.h"
#include "url_encode.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velano::sharing {
namespace {

std::string upperCase(std::string text)
{
    // Only ASCII letters matter for the refusal words; other bytes stay as they are.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return text;
}

} // namespace

std::string buildSmsForm(const std::string &address, const std::string &phone, const std::string &text)
{
    const std::string user = getfieldbyini("user_sms", "");
    const std::string pass = getfieldbyini("pass_sms", "", true);
    const std::string number = trim(phone);
    std::vector<std::pair<std::string, std::string>> fields;
    // For the default "url_sms", which contains kGatewayADomain, the body is username, password,
    // to, from and message; an address with neither domain gives an empty body.
    if (address.find(kGatewayADomain) != std::string::npos) {
        fields.emplace_back("username", user);
        fields.emplace_back("password", pass);
        fields.emplace_back("to", number);
        fields.emplace_back("from", getfieldbyini("user_from", "ECO"));
        fields.emplace_back("message", text);
    }
    if (address.find(kGatewayBDomain) != std::string::npos) {
        fields.emplace_back("login", user);
        fields.emplace_back("haslo", pass);
        fields.emplace_back("akcja", "wyslij_sms");
        fields.emplace_back("numer", number);
        fields.emplace_back("wiadomosc", text);
    }
    std::string body;
    for (const auto &[name, value] : fields) {
        if (!body.empty())
            body += '&';
        // Only values are encoded; field names are fixed ASCII, and fields are joined with '&' and
        // no leading separator.
        body += name + "=" + formUrlEncode(value);
    }
    return body;
}

bool isGatewayRefusal(const std::string &answer)
{
    const std::string upper = upperCase(answer);
    // A plain substring test: "error" anywhere in the answer, even inside a longer word, counts as
    // a refusal.
    return upper.find("BLAD") != std::string::npos || upper.find("NIEWYSLANE") != std::string::npos ||
           upper.find("ERROR") != std::string::npos;
}

int sendSmsHalf(const std::string &phone, const std::string &message, const std::string &link, int uploadResult,
                ShareReport &report)
{
    const std::string address = getfieldbyini("url_sms", kDefaultSmsUrl);
    const std::string text = replaceAll(message, kLinkPlaceholder, link);
    const std::string answer = HttpClient::instance().postForm(address, buildSmsForm(address, phone, text));
    // An empty answer keeps the upload's result; any other answer without a refusal word returns
    // 0, even after a failed upload.
    if (answer.empty())
        return uploadResult;
    if (isGatewayRefusal(answer)) {
        // The refusal is logged upper-cased and forced, so it always reaches the booth log.
        report.log(upperCase(answer), true);
        return 1;
    }
    return 0;
}

} // namespace velano::sharing
