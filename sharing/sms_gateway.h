#pragma once

#include "share_report.h"
#include "share_settings.h"

#include <string>

namespace velano::sharing {

inline constexpr const char *kLinkPlaceholder = "#URLGIFFILE#";

// The form body for the gateway at address, values encoded with formUrlEncode and the
// text sent as given. A named dialect gives its fields whatever the address; chosen by
// the address, dialect A's fields come when it holds gateway A's domain, then dialect
// B's when it holds gateway B's (both, or none, are possible).
std::string buildSmsForm(const std::string &address, SmsDialect dialect, const std::string &phone,
                         const std::string &text);

// A gateway answer that, upper-cased, holds "BLAD", "NIEWYSLANE" or "ERROR".
bool isGatewayRefusal(const std::string &answer);

// The SMS half of PublishPhoto: posts the message (the placeholder replaced by link) to
// "url_sms" in the dialect of "sms_dialect" and returns the new result (uploadResult when the gateway answered nothing).
// Network errors reach the caller.
int sendSmsHalf(const std::string &phone, const std::string &message, const std::string &link, int uploadResult,
                ShareReport &report);

} // namespace velano::sharing
