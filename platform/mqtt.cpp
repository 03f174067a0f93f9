#include "mqtt.h"

#include <cctype>
#include <strings.h>

namespace velano {

bool parseBrokerAddress(const std::string &address, MqttOptions &options)
{
    std::string rest = address;
    bool tls = false;
    if (strncasecmp(rest.c_str(), "mqtts://", 8) == 0) {
        tls = true;
        rest = rest.substr(8);
    } else if (strncasecmp(rest.c_str(), "mqtt://", 7) == 0) {
        rest = rest.substr(7);
    } else if (rest.find("://") != std::string::npos) {
        return false;
    }
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    int port = tls ? 8883 : 1883;
    // The last colon counts as a port only when no ']' follows it. "[::1]" keeps its colons, while
    // "[::1]:8883" gives port 8883.
    if (const size_t colon = rest.rfind(':');
        colon != std::string::npos && rest.find(']', colon) == std::string::npos) {
        const std::string digits = rest.substr(colon + 1);
        // At most five digits keeps stoi in range; "host:" with no digits fails.
        if (digits.empty() || digits.size() > 5)
            return false;
        for (const char c : digits)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        port = std::stoi(digits);
        rest.resize(colon);
    }
    // Rejects an empty host, a path or space in the host, and port 0 or anything above 65535, such
    // as 99999.
    if (rest.empty() || rest.find_first_of("/ ") != std::string::npos || port < 1 || port > 65535)
        return false;
    options.host = rest;
    options.port = port;
    options.tls = tls;
    return true;
}

} // namespace velano
