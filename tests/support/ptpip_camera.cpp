/*
 * Runs the Python camera script as a child QProcess and talks to it over its standard streams. The
 * constructor blocks until the first line of output reads "ready <port>". command() writes one
 * line to the script's input. captures() and reported() count matching lines in everything the
 * script has printed so far. output() appends every read to m_out, so those counts cover the whole
 * session, not just the text that arrived since the last call.
 */
#include "ptpip_camera.h"

#include <QStringList>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace velano::testing {

PtpipCamera::PtpipCamera(const std::string &pictureFile, const PtpipCameraOptions &options)
{
    QStringList arguments{QStringLiteral(VELANO_SOURCE_DIR "/tests/support/ptpip_camera.py"), "--picture",
                          QString::fromStdString(pictureFile)};
    if (options.eos)
        arguments << "--eos";
    if (!options.previewFile.empty())
        arguments << "--preview" << QString::fromStdString(options.previewFile);
    // Debian's interpreter: the script needs nothing beyond the standard library.
    m_process.start("/usr/bin/python3", arguments);
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("the PTP/IP camera does not start");
    // Output can arrive in pieces, so reading goes on until a full first line is there; each wait
    // allows up to 10 s.
    while (m_out.find('\n') == std::string::npos) {
        if (!m_process.waitForReadyRead(10000))
            throw std::runtime_error("the PTP/IP camera does not come up: " +
                                     m_process.readAllStandardError().toStdString());
        m_out += m_process.readAllStandardOutput().toStdString();
    }
    // If the first line does not have the form "ready <positive port>", m_port stays 0 or the word
    // differs, and the constructor throws with everything read so far.
    std::istringstream first(m_out.substr(0, m_out.find('\n')));
    std::string word;
    first >> word >> m_port;
    if (word != "ready" || m_port <= 0)
        throw std::runtime_error("the PTP/IP camera said: " + m_out);
}

PtpipCamera::~PtpipCamera()
{
    // Asks the script to quit and closes its input; only if it has not finished within 3 s is it
    // killed.
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void PtpipCamera::command(const std::string &line)
{
    m_process.write(QByteArray::fromStdString(line + "\n"));
    m_process.waitForBytesWritten(1000);
}

std::string PtpipCamera::output()
{
    // Gives the script up to 20 ms to print more; if nothing comes, the text read so far is
    // returned.
    m_process.waitForReadyRead(20);
    m_out += m_process.readAllStandardOutput().toStdString();
    return m_out;
}

int PtpipCamera::captures()
{
    std::istringstream lines(output());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
        if (line.rfind("capture ", 0) == 0)
            ++count;
    return count;
}

int PtpipCamera::reported(const std::string &wanted)
{
    std::istringstream lines(output());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
        if (line == wanted)
            ++count;
    return count;
}

} // namespace velano::testing
