/*
 * Writes the routes as JSON to a file next to out, named after out's file name plus
 * "-routes.json". It then starts the peer script under the system Python with that file, out and
 * the port. base() is built from the script's ready line, taking everything after its first six
 * characters as the port.
 */
#include "http_peer.h"

#include <QJsonDocument>

#include <fstream>

namespace velano::testing {

HttpPeer::HttpPeer(const std::filesystem::path &out, const QJsonObject &routes, int port)
{
    std::filesystem::create_directories(out);
    const std::filesystem::path routesFile = out.parent_path() / (out.filename().string() + "-routes.json");
    std::ofstream(routesFile) << QJsonDocument(routes).toJson().toStdString();
    m_process = std::make_unique<PeerProcess>(
        std::vector<std::string>{kSystemPython, peerScript("http_peer.py"), "--out", out.string(), "--routes",
                                 routesFile.string(), "--port", std::to_string(port)},
        std::chrono::seconds(20));
    m_base = "http://127.0.0.1:" + m_process->readyLine().substr(6);
}

} // namespace velano::testing
