#pragma once

#include "sharing/peer_process.h"

#include <QJsonObject>

#include <filesystem>
#include <memory>
#include <string>

namespace velano::testing {

// The recording HTTP peer (tests/sharing/peers/http_peer.py) on 127.0.0.1: routes as
// that script reads them, every request recorded as reqN.json in out. Port 0 takes a
// free one. Stopped with the object.
class HttpPeer {
public:
    HttpPeer(const std::filesystem::path &out, const QJsonObject &routes, int port = 0);

    // "http://127.0.0.1:<port>"
    const std::string &base() const { return m_base; }

private:
    std::unique_ptr<PeerProcess> m_process;
    std::string m_base;
};

} // namespace velano::testing
