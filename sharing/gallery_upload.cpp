/*
 * Uploads a booth photo to the gallery server in three ways: an e-mail order, a WWW or SMS
 * publication, and a Facebook upload. Each variant builds "name=value" form fields, posts them
 * with the photo through the shared HttpClient, and reads the gallery's answer by the text after
 * "<link>" and the presence of "</link". The results are small integer codes, and failures are
 * written into the caller's ShareReport. Every request carries a date_time field from
 * dateTimeSeconds and an authorisation_key.
 */
#include "gallery_upload.h"

#include "clock.h"
#include "paths.h"
#include "text.h"
#include "http_client.h"
#include "settings.h"
#include "share_settings.h"
#include "sms_gateway.h"

#include <openssl/evp.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velano::sharing {
namespace {

constexpr std::string_view kLinkStart = "<link>";
constexpr std::string_view kLinkEnd = "</link";

// The timestamp is taken once per call from the injected clock, so every request gets a fresh
// date_time next to the given key.
std::vector<std::string> commonFields(const std::string &key)
{
    return {"date_time=" + std::to_string(dateTimeSeconds(clock().now())), "authorisation_key=" + key};
}

} // namespace

long long dateTimeSeconds(std::chrono::system_clock::time_point now)
{
    // timegm on a local broken-down time gives the local wall clock counted as if it were UTC, so
    // the value shifts with the time zone.
    std::tm tm = toTm(toLocal(now));
    const long long whole = static_cast<long long>(timegm(&tm));
    const auto sinceEpoch = now.time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    // The double modulo keeps the millisecond fraction in 0..999 for instants before the epoch,
    // where the remainder would be negative.
    const long long fraction = ((ms % 1000) + 1000) % 1000;
    // The fraction rounds half up. For example 12:00:00.700 gives the 12:00:00 count plus 1, while
    // 12:00:00.499 gives the count unchanged.
    return whole + (fraction >= 500 ? 1 : 0);
}

std::string md5Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failing digest throws, so a caller never gets a partial or empty key.
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr))
        throw std::runtime_error("MD5 digest failed");
    static const char *hex = "0123456789abcdef";
    std::string out;
    // Each digest byte becomes two lower-case hex digits, high nibble first: byte 0xA3 gives "a3",
    // so an MD5 digest of 16 bytes yields 32 characters.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string facebookKey(long long seconds, std::string_view word, std::string_view letter)
{
    // The seconds are written in decimal between the two strings, so seconds 42 hashes word + "42"
    // + letter.
    return md5Hex(std::string(word) + std::to_string(seconds) + std::string(letter));
}

std::string cutAfterLink(const std::string &answer)
{
    const size_t at = answer.find(kLinkStart);
    // With no marker an empty or up to five-character answer gives "", and "ERROR: x" gives ": x".
    if (at == std::string::npos)
        return answer.size() > 5 ? answer.substr(5) : std::string();
    // The text starts just after the six-character marker: "ok <link>abc</link>" gives
    // "abc</link>".
    return answer.substr(at + kLinkStart.size());
}

bool hasLinkEnd(const std::string &rest)
{
    return rest.find(kLinkEnd) != std::string::npos;
}

std::string textBeforeLinkEnd(const std::string &rest)
{
    const size_t at = rest.find(kLinkEnd);
    return at == std::string::npos ? std::string() : rest.substr(0, at);
}

std::string galleryLink(const std::string &photoPath)
{
    return galleryServer() + "/galeriam/" + fileNameOf(photoPath);
}

int UploadForMail(const std::string &recipient, const std::string &subject, const std::string &photoFile,
                  const std::string &message, ShareReport &report)
{
    // The result stays -2 when the gallery answers with an empty body.
    int result = -2;
    try {
        std::vector<std::string> fields = commonFields(uploadKey());
        fields.push_back("host=" + getfieldbyini("email_hosti", ""));
        fields.push_back("port=" + getfieldbyini("email_porti", "25"));
        fields.push_back("user=" + getfieldbyini("email_useri", ""));
        // The mail server settings come from the ini file and travel as form fields, so the
        // gallery sends the mail on the booth's behalf.
        fields.push_back("pass=" + getfieldbyini("email_passi", "", true));
        fields.push_back("frome=" + getfieldbyini("email_useri", ""));
        fields.push_back("fromn=" + getfieldbyini("emailnamei", "Velano"));
        fields.push_back("secure=" + getfieldbyini("securei", "ssl"));
        fields.push_back("toe=" + recipient);
        fields.push_back("subject=" + subject);
        fields.push_back("msg=" + message);
        const std::string address = uploadUrlMail();
        report.log("skrypt:" + address, true);
        const std::string answer = HttpClient::instance().postMultipart(address, fields, photoFile);
        if (!answer.empty()) {
            const std::string rest = cutAfterLink(answer);
            report.addTrace(rest);
            report.log(rest, false);
            result = 0;
        }
    } catch (const std::exception &e) {
        report.log(std::string("Error: ") + e.what(), true);
        report.noteFailure(failureOf(e), e.what());
        result = -1;
    }
    // Both the exception path (-1) and the empty answer (-2) set the internet status code.
    if (result != 0)
        report.setStatus(kStatusInternet);
    return result;
}

int PublishPhoto(const std::string &phone, const std::string &message, const std::string &photoFile,
                 ShareReport &report, std::string &link)
{
    report.log("*** sendsms: ", true);
    int result = -2;
    try {
        const std::vector<std::string> fields = commonFields(uploadKey());
        // Without a phone number the photo goes to the WWW upload address; with one it goes to the
        // gallery's "/imageuploadl.php".
        const std::string address = phone.empty() ? uploadUrlWww() : galleryServer() + "/imageuploadl.php";
        const std::string answer = HttpClient::instance().postMultipart(address, fields, photoFile);
        if (!answer.empty()) {
            const std::string rest = cutAfterLink(answer);
            report.addTrace(rest);
            // Only an answer with the closing marker counts as confirmed, and only then is link
            // set; otherwise link keeps what the caller passed in.
            if (hasLinkEnd(rest)) {
                link = galleryLink(photoFile);
                report.log(rest, true);
                result = 0;
            } else {
                result = 1;
                report.noteFailure(SendFailure::Refused, "no link in the gallery's answer");
            }
        } else {
            report.noteFailure(SendFailure::MayPassLater, "empty answer from the gallery");
        }
        // The SMS step runs after any upload outcome, with the upload's result and link. Its
        // return replaces the result, unless something throws.
        if (!phone.empty())
            result = sendSmsHalf(phone, message, link, result, report);
    } catch (const std::exception &e) {
        report.log(std::string("#Exeption:") + e.what(), false);
        report.noteFailure(failureOf(e), e.what());
        result = -1;
    }
    return result;
}

int UploadForFacebook(const std::string &photoFile, ShareReport &report, std::string &link)
{
    int result = -1;
    std::vector<std::string> fields;
    std::string address;
    try {
        // One seconds value feeds both the date_time field and the key, so the two always agree
        // even if a second boundary passes.
        const long long seconds = dateTimeSeconds(clock().now());
        fields = {"date_time=" + std::to_string(seconds),
                  "authorisation_key=" + facebookKey(seconds, facebookWord(), facebookLetter())};
        address = uploadUrlMail();
    } catch (const std::exception &e) {
        report.log(std::string("#Exeption:") + e.what(), false);
        // A failure while building the request returns before link is touched.
        return -1;
    }
    try {
        const std::string answer = HttpClient::instance().postMultipart(address, fields, photoFile);
        report.log("http: " + answer, false);
        const std::string rest = cutAfterLink(answer);
        // link is assigned before the check, so it becomes "" whenever the closing marker is
        // missing. An empty answer also ends up here and yields 1.
        link = textBeforeLinkEnd(rest);
        if (!hasLinkEnd(rest)) {
            result = 1;
            report.log("Problem :" + rest, false);
        } else {
            report.log("Wysłano plik: " + photoFile, false);
            result = 0;
        }
    } catch (const std::exception &e) {
        report.log(std::string("#Exeption:") + e.what(), false);
        link.clear();
        result = -1;
    }
    return result;
}

} // namespace velano::sharing
