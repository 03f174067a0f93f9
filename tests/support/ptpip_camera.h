#pragma once

#include <QProcess>

#include <string>

namespace velano::testing {

// The PTP/IP camera of tests/support/ptpip_camera.py, started on a free loopback port for
// the lifetime of the object. Its state changes go through command() (see the script:
// "fault=noshot", "shutter=500", "down", "up", ...). Needs a Qt application object.
struct PtpipCameraOptions {
    bool eos = false;        // a Canon EOS body (libgphoto2's EOS code), not a plain PTP camera
    std::string previewFile; // the EOS body's live-view frame (a JPEG); empty: the picture
};

class PtpipCamera {
public:
    // Every picture the camera takes is the JPEG file given. Throws std::runtime_error when
    // the camera does not come up within ten seconds.
    explicit PtpipCamera(const std::string &pictureFile, const PtpipCameraOptions &options = {});
    ~PtpipCamera();
    PtpipCamera(const PtpipCamera &) = delete;
    PtpipCamera &operator=(const PtpipCamera &) = delete;

    // The camera layer's address of it, as VELANO_CAMERA_PORT takes it.
    std::string address() const { return "ptpip:127.0.0.1:" + std::to_string(m_port); }
    void command(const std::string &line);
    // The captures the camera took so far (read from its reports).
    int captures();
    // How often it reported the line (e.g. "keepalive", "frame", "session").
    int reported(const std::string &line);

private:
    std::string output();

    QProcess m_process;
    std::string m_out;
    int m_port = 0;
};

} // namespace velano::testing
