#pragma once

#include "admin_form.h"
#include "camera_page_parts.h"
#include "canon_test_page.h"
#include "canon_test_worker.h"
#include "settings_page.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velano::admin {

class ChromaKeyBox;
class KeyedRender;
class PictureView;

// The "Canon" page: connects the camera, shows its live view every 500 ms, takes a test
// photo and keys it onto white, shows and sets ISO and Tv, and stores a chosen Tv. The
// driver runs on its own thread (CanonTestWorker); the page only shows what it reports.
class CanonPage final : public QWidget {
    Q_OBJECT
public:
    // refresh shows the form's model in the window's widgets.
    CanonPage(AdminForm &form, ControlViews &views, std::function<void()> refresh, QWidget *parent);
    ~CanonPage() override;

    // Entering the page connects the camera (the driver is made once).
    void enter();
    // "Pokaż podgląd", "Wykonaj zdjęcie", "Zapisz zdjęcie"; false for other buttons.
    bool press(const std::string &button);
    // Window closing: live view off, the camera closed (waits at most a few seconds).
    void release();

    bool connected() const { return m_connected; }
    bool liveViewRunning() const { return m_liveTimer.isActive(); }
    bool photoUnderWay() const { return m_photoUnderWay; }
    bool savingResult() const { return m_resultSave.isRunning(); }
    bool released() const { return !m_camera->running(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout(ControlViews &views);
    void showParams(const CanonParams &params);
    void connectResult(bool connected);
    void startLiveView();
    void liveTick();
    void frameReady(const QImage &frame);
    void layoutViews(const QImage &frame);
    void placeViews(const ViewSize &size);
    void takePhoto();
    void photoDone(const QString &file);
    void saveResult();
    void saveTv();
    void setButtonEnabled(const char *button, bool enabled);

    AdminForm &m_form;
    std::function<void()> m_refresh;
    CanonTestWorker *m_worker = nullptr; // owned by m_camera, lives on its thread
    std::unique_ptr<CameraThread> m_camera;

    QLabel *m_error = nullptr;         // errkamera2
    QWidget *m_viewArea = nullptr;     // holds Panel1 and ImageEn3
    QWidget *m_panel1 = nullptr;       // Panel1
    PictureView *m_live = nullptr;     // cap_img
    PictureView *m_result = nullptr;   // ImageEn3
    QWidget *m_panel7 = nullptr;       // Panel7, the buttons and groups
    QLabel *m_cameraName = nullptr;    // lCameraName
    QComboBox *m_iso = nullptr;        // ComboBox11
    QComboBox *m_tv = nullptr;         // ComboBox12
    QProgressBar *m_battery = nullptr; // ProgressBar1
    ChromaKeyBox *m_chroma = nullptr;
    KeyedRender *m_render = nullptr;

    std::vector<std::string> m_tvList;
    bool m_connected = false;
    bool m_busy = false; // a live-view frame is on its way
    bool m_photoUnderWay = false;
    double m_lastAspect = 1.0;
    QString m_photoFile;
    QTimer m_liveTimer;                // Timer1
    QFutureWatcher<bool> m_resultSave; // "Zapisz zdjęcie": a camera-sized bitmap is written off the window's thread
};

} // namespace velano::admin
