#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace velano {
class TCanon;
}

namespace velano::admin {

// What the "Parametry Canon" group shows.
struct CanonParams {
    bool connected = false;
    std::vector<std::string> isoList;
    std::string iso;
    std::vector<std::string> tvList;
    std::string tv;
    int battery = 0;
    std::string cameraName;
};

// The Canon driver of the "Canon" page on a thread of its own: the driver, its poll and
// the camera's events (download, progress, state) all run there, and the results come
// back by signal, so a camera that does not answer never stalls the window. The public
// operations are called on the worker's thread (QMetaObject::invokeMethod).
class CanonTestWorker final : public QObject {
    Q_OBJECT
public:
    CanonTestWorker();
    ~CanonTestWorker() override;

    // Creates the driver on first use and connects the first camera; downloads go to the
    // program folder until a test photo names its own.
    void connectCamera();
    void setLiveView(bool on);
    // One live-view frame: frameReady, or frameMissing when the camera gave none.
    void grabFrame();
    // The test photo: "patterns/test.jpg" by the take-picture command, then (after 10 s
    // without a picture) by a full shutter press, 10 s again. pictureDone names the file,
    // or is empty when none came; the bitmap copy "patterns/test.bmp" follows.
    void takePicture();
    void setIso(const std::string &name);
    void setTv(const std::string &name);
    // Live view off and the camera closed (window closing).
    void release();

signals:
    void connectResult(bool connected);
    void paramsChanged(const velano::admin::CanonParams &params);
    void frameReady(const QImage &frame);
    void frameMissing();
    void pictureDone(const QString &file);

private:
    CanonParams params();
    void publish();
    void pollPicture();
    void pictureArrived(bool arrived);

    TCanon *m_canon = nullptr;
    QTimer m_pictureTimer;
    std::string m_target; // the test photo's full path
    int m_attempt = 0;    // 1 take picture, 2 shutter press, 0 no photo under way
    qint64 m_attemptStartMs = 0;
    bool m_downloaded = false; // the driver finished the target's download
};

} // namespace velano::admin
