#pragma once

#include "camera_test_page.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace velano::admin {

// What the "Kamera" page shows of the web camera after an operation.
struct VideoPageState {
    std::vector<std::string> videoDevices;
    std::string device; // the chosen video device
    ModeList modes;
    std::vector<DeviceDialog> dialogs;
    TVideoFormat format; // the current mode (zero size when none)
    bool running = false;
};

// The web camera of the "Kamera" page on a thread of its own: every call of the capture
// control (device look-ups, building and stopping the graph) runs there, and the results
// come back by signal, so a slow or silent device never stalls the window. The public
// operations are called on the worker's thread (QMetaObject::invokeMethod).
class VideoTestWorker final : public QObject {
    Q_OBJECT
public:
    VideoTestWorker();
    ~VideoTestWorker() override;

    // Entering the page: the device lists, then the saved "config.dat" applied and the
    // preview started. Reports entered(); started is false when no device runs.
    void enterPage(const velano::admin::CarriedSetup &carried);
    // A device was chosen: a fresh set-up for it, started in its first mode.
    void chooseDevice(const velano::admin::CarriedSetup &carried, const std::string &device);
    // A mode was chosen: the preview restarts in it.
    void chooseMode(int index);
    // "Zapisz": the set-up built from the page applied, read back as the device runs it
    // and written to "config.dat"; the preview then runs on.
    void save(const velano::admin::CarriedSetup &carried, const std::string &device);
    // Arms the grabber for a test frame; with reapply the chosen mode is applied again
    // first (the preview restarts). Every frame handed over afterwards is the test frame.
    void grabTestFrame(bool reapply);
    void showDialog(int kind);
    // Stops the preview and frees the capture control (window closing).
    void release();

signals:
    void entered(bool started, const velano::admin::CarriedSetup &carried, const velano::admin::VideoPageState &state);
    void stateChanged(const velano::admin::VideoPageState &state);
    void saved(bool ok, const QString &error);
    // A test frame was written to "patterns/test.bmp".
    void testFrameSaved();
    void liveFrame(const QImage &frame);
    // The capture control's own error report (caption, text).
    void captureError(const QString &caption, const QString &text);
    void deviceLost();

private:
    TVideoCapture &cap();
    VideoPageState state();
    void publish();
    void frameGrabbed(const TCapturedBitmap &bitmap);
    void showLiveFrame();

    std::unique_ptr<TVideoCapture> m_cap;
    QTimer *m_liveTimer = nullptr;
    bool m_wantTestFrames = false;
    qint64 m_lastSaveMs = 0;
    bool m_firstAfterShot = false;
};

// A grabbed bitmap (bottom-up DIB rows) as a QImage; null for a layout it cannot take.
QImage capturedToQImage(const TCapturedBitmap &bitmap);

} // namespace velano::admin
