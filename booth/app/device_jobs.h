#pragma once

#include "booth_jobs.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QTimer;
class QWidget;

namespace velano {
class BoothCapture;
class Processes;
class TVideoCapture;
namespace imaging {
struct Size;
}
namespace sharing {
class DownloadServer;
}
} // namespace velano

namespace velano::booth {

class BoothPrinting;
class SendEffect;

// The booth's device work on the real subsystems: the Canon camera or the web camera,
// composition and printing on worker threads, the print helper, and the sharing
// services. Faults the camera finds on its own go to statusCode; trace lines to trace.
class DeviceJobs final : public QObject, public BoothJobs {
    Q_OBJECT
public:
    DeviceJobs(QWidget &window, Processes &processes, std::function<void(int)> statusCode,
               std::function<void(const std::string &)> trace);
    ~DeviceJobs() override;

    bool findDefaultPrinter() override;
    int initCamera(bool canon) override;
    void takePhoto(const ShotRequest &request, std::function<void(ShotResult)> done) override;
    void showLivePreview(bool visible) override;
    void compose(const ComposeRequest &request, std::function<void(bool ok)> done) override;
    void applyEdits(const EditRequest &request, std::function<void(bool ok)> done) override;
    void startPrint(const PrintRequest &request, std::function<void(PrintResult)> done) override;
    void startSend(const SendRequest &request, std::function<void(std::optional<int>)> done) override;
    void printerReady() override;
    void shutdown() override;

private:
    class Overlay;
    void showGalleryLink(const SendRequest &request);
    void startSharingServices();

    void prefetchPreview(const std::string &frame, int photoNumber, const std::string &shot);
    imaging::Size screenSize() const;

    QWidget &m_window;
    std::function<void(int)> m_statusCode;
    std::function<void(const std::string &)> m_trace;
    std::unique_ptr<BoothPrinting> m_printing;
    std::unique_ptr<SendEffect> m_send;
    // The completions of the sends running, by request id.
    std::map<int, std::function<void(std::optional<int>)>> m_sendsDone;
    std::unique_ptr<sharing::DownloadServer> m_download; // the photo to the phone; null when off
    TVideoCapture *m_webCamera = nullptr;
    std::unique_ptr<Overlay> m_overlay;
    BoothCapture *m_capture = nullptr;
    std::function<void(ShotResult)> m_shotDone;
    int m_captureFault = 0;
};

} // namespace velano::booth
