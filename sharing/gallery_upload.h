#pragma once

#include "share_report.h"

#include <chrono>
#include <string>
#include <string_view>

namespace velano::sharing {

// Status code of the booth when the gallery could not be reached for an e-mail.
inline constexpr int kStatusInternet = 20;

// The "date_time" field: seconds since 1970-01-01 00:00 of the local clock (local time
// read as if it were UTC), rounded to the nearest second.
long long dateTimeSeconds(std::chrono::system_clock::time_point now);

// The Facebook variant's key: lower-case hex MD5 of word + seconds + letter.
std::string facebookKey(long long seconds, std::string_view word, std::string_view letter);
std::string md5Hex(std::string_view bytes);

// The answer after "<link>"; without "<link>" the answer loses its first five characters.
std::string cutAfterLink(const std::string &answer);
// The text before "</link" (the closing marker without its ">"), or "" when it is missing.
std::string textBeforeLinkEnd(const std::string &rest);
bool hasLinkEnd(const std::string &rest);

// The photo's address in the gallery: "gallery_server" + "/galeriam/" + its file name.
std::string galleryLink(const std::string &photoPath);

// E-mail variant. 0 answered, -1 error, -2 no answer; any other result than 0 also sets
// status code 20 in the report.
int UploadForMail(const std::string &recipient, const std::string &subject, const std::string &photoFile,
                  const std::string &message, ShareReport &report);

// WWW and SMS variant: the upload, then (with a phone number) the SMS to the gateway.
// 0 success, 1 failed or refused, -1 error, -2 nothing answered. link receives the gallery
// link when the gallery confirmed the upload.
int PublishPhoto(const std::string &phone, const std::string &message, const std::string &photoFile,
                 ShareReport &report, std::string &link);

// Facebook variant. 0 link received, 1 no link, -1 error; link receives the address between
// the markers of the answer, or "" when there is none.
int UploadForFacebook(const std::string &photoFile, ShareReport &report, std::string &link);

} // namespace velano::sharing
