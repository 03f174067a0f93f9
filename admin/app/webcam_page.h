#pragma once

#include "admin_form.h"
#include "camera_page_parts.h"
#include "camera_test_page.h"
#include "chroma_test_fields.h"
#include "settings_page.h"
#include "video_test_worker.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace velano::admin {

class ChromaKeyBox;
class KeyedRender;
class PictureView;

// The "Kamera" page: the web camera's device and mode, the live picture, a test frame
// keyed onto white, the chroma-key fields and "Zapisz" of "config.dat". The camera runs
// on its own thread (VideoTestWorker); the page only shows what it reports.
class WebcamPage final : public QWidget {
    Q_OBJECT
public:
    // refresh shows the form's model in the window's widgets.
    WebcamPage(AdminForm &form, AdminUi &ui, ControlViews &views, std::function<void()> refresh, QWidget *parent);
    ~WebcamPage() override;

    // Entering the page starts the camera from the saved set-up.
    void enter();
    // "Zapisz" (Button1) and "Wykonaj zdjęcie" (Button10); false for other buttons.
    bool press(const std::string &button);
    // Window closing: the preview stops and the camera is freed (waits at most a few seconds).
    void release();

    bool cameraStarted() const { return m_started; }
    bool saving() const { return m_saving; }
    bool shooting() const { return m_shotStep != 0; }
    bool released() const { return !m_camera->running(); }

private:
    void buildLayout(ControlViews &views);
    void showState(const VideoPageState &state);
    void entered(bool started, const CarriedSetup &carried, const VideoPageState &state);
    void sizeViews(const TVideoFormat &format);
    void setErrorShown(bool shown);
    void setButtonEnabled(const char *button, bool enabled);
    void deviceChosen(int index);
    void modeChosen(int index);
    void startShot();
    void shotWaitOver();
    void finishShot();
    void render(const ChromaFields &fields);

    AdminForm &m_form;
    AdminUi &m_ui;
    std::function<void()> m_refresh;
    VideoTestWorker *m_worker = nullptr; // owned by m_camera, lives on its thread
    std::unique_ptr<CameraThread> m_camera;

    QLabel *m_error = nullptr;       // errkamera
    QComboBox *m_sources = nullptr;  // cbVSources
    QComboBox *m_modes = nullptr;    // cbVModes
    QPushButton *m_dialog[2] = {};   // Button3, Button4
    PictureView *m_live = nullptr;   // cap
    PictureView *m_result = nullptr; // ImageEn1
    ChromaKeyBox *m_chroma = nullptr;
    KeyedRender *m_render = nullptr;

    CarriedSetup m_carried;
    std::vector<DeviceDialog> m_dialogs;
    bool m_started = false;
    bool m_saving = false;
    bool m_frameSaved = false;
    int m_shotStep = 0;        // 0 none, 1 first wait, 2 second wait
    bool m_shotRender = false; // the render under way ends a shot
    QTimer m_shotTimer;
};

} // namespace velano::admin
