/*
 * Builds the "Kamera" page and drives it from the window's thread. Every camera operation is
 * posted to a VideoTestWorker through a CameraThread, and the worker's signals update the lists,
 * the live picture, the error label and the message boxes. A test shot waits up to 3 s for
 * "patterns/test.bmp", retries once with the mode re-applied, then passes the file and the clamped
 * chroma fields to KeyedRender, whose result fills the second view. m_carried goes out with each
 * worker call and comes back through entered(). Button states change in the form model, followed
 * by the refresh callback.
 */
#include "webcam_page.h"

#include "chroma_key_box.h"
#include "keyed_render.h"
#include "langtext.h"
#include "log.h"
#include "paths.h"
#include "picture_view.h"
#include "operator_guard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace velano::admin {
namespace fs = std::filesystem;

namespace {

// Wait per test-shot attempt. With two attempts, a shot takes at most about 6 s before finishShot
// looks for the file.
constexpr int kShotWaitMs = 3000;
// The live picture's width: half the page, at most the common mode width; its height
// follows the mode.
constexpr int kLiveWidth = 480;
constexpr int kLargestLiveWidth = 640;

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

QString testFramePath()
{
    return qs((resolvePath("patterns") / "test.bmp").string());
}

} // namespace

WebcamPage::WebcamPage(AdminForm &form, AdminUi &ui, ControlViews &views, std::function<void()> refresh,
                       QWidget *parent)
    : QWidget(parent), m_form(form), m_ui(ui), m_refresh(std::move(refresh))
{
    setObjectName("TabSheet22");
    buildLayout(views);
    m_render = new KeyedRender(this);
    // Button10 is enabled again only for a render that came from a shot, and only once no further
    // request is pending. Renders started by chroma edits leave the button alone.
    connect(m_render, &KeyedRender::rendered, this, [this](const QImage &picture, const QString &error) {
        if (!picture.isNull())
            m_result->setImage(picture);
        else
            m_result->setMessage(pageText(m_form, "cam_noshow", "Nie można pokazać zdjęcia próbnego:") + " " + error);
        if (m_shotRender && !m_render->busy()) {
            m_shotRender = false;
            setButtonEnabled("Button10", true);
        }
    });
    connect(m_chroma, &ChromaKeyBox::renderDue, this, &WebcamPage::render);
    connect(m_chroma, &ChromaKeyBox::saveFailed, this,
            [this](const QString &error) { QMessageBox::warning(this, window()->windowTitle(), error); });

    // Has no parent; every call to it is posted through the CameraThread made below.
    m_worker = new VideoTestWorker();
    connect(m_worker, &VideoTestWorker::entered, this, &WebcamPage::entered);
    connect(m_worker, &VideoTestWorker::stateChanged, this, &WebcamPage::showState);
    connect(m_worker, &VideoTestWorker::liveFrame, this, [this](const QImage &frame) { m_live->setImage(frame); });
    connect(m_worker, &VideoTestWorker::testFrameSaved, this, [this] {
        // The flag lets shotWaitOver tell a saved frame from a silent device. While a shot is
        // pending, the first saved frame ends it at once; later saves, with m_shotStep 0, only set
        // the flag.
        m_frameSaved = true;
        if (m_shotStep != 0)
            finishShot();
    });
    connect(m_worker, &VideoTestWorker::deviceLost, this, [this] {
        m_started = false;
        setErrorShown(true);
        m_live->setMessage(pageText(m_form, "cam_noanswer", "Kamera nie odpowiada"));
    });
    connect(m_worker, &VideoTestWorker::captureError, this, [this](const QString &caption, const QString &text) {
        // Not modal: the page stays usable while the box is open.
        auto *box = new QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, this);
        box->setObjectName("captureError");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    connect(m_worker, &VideoTestWorker::saved, this, [this](bool ok, const QString &error) {
        // Cleared on every outcome, so press() accepts a new save once the worker has answered.
        // Settings are saved and the page refreshed on both outcomes.
        m_saving = false;
        if (!ok) {
            if (!error.isEmpty())
                addtolog("Zapisz: " + error.toStdString());
            m_ui.showMessage("message3",
                             getlangtext(m_form.adminLanguageFolder(), "message3", "Błąd kamery lub nie podłączona"),
                             false);
        } else {
            m_started = true;
            setErrorShown(false);
        }
        widgets::runGuarded(this, "SaveSettings", [this] { m_form.saveSettings(); });
        m_refresh();
    });
    m_camera = std::make_unique<CameraThread>(m_worker, "web camera", this);

    m_shotTimer.setSingleShot(true);
    connect(&m_shotTimer, &QTimer::timeout, this, &WebcamPage::shotWaitOver);
}

WebcamPage::~WebcamPage()
{
    release();
}

void WebcamPage::buildLayout(ControlViews &views)
{
    auto control = [&](const char *name, QWidget *parent, QWidget *group = nullptr) {
        return placeControl(views, name, parent, group);
    };

    auto *layout = new QVBoxLayout(this);
    m_error = cameraErrorLabel("errkamera", this);
    layout->addWidget(m_error);

    auto *top = new QHBoxLayout();
    auto *camera = new QGroupBox("Kamera", this);
    camera->setObjectName("GroupBox1");
    auto *cameraForm = new QFormLayout(camera);
    m_sources = new QComboBox(camera);
    m_sources->setObjectName("cbVSources");
    m_sources->setProperty("tag", 99); // device names stay as the system gives them
    m_sources->setMinimumWidth(260);
    m_modes = new QComboBox(camera);
    m_modes->setObjectName("cbVModes");
    m_modes->setProperty("tag", 99);
    // The captions beside the lists are translated as "Label_" + the list's name.
    auto *sourcesLabel = new QLabel("Wideo", camera);
    sourcesLabel->setBuddy(m_sources);
    auto *modesLabel = new QLabel("Tryb wideo", camera);
    modesLabel->setBuddy(m_modes);
    cameraForm->addRow(sourcesLabel, m_sources);
    cameraForm->addRow(modesLabel, m_modes);
    auto *dialogs = new QHBoxLayout();
    // Button i opens the i-th offered dialog. The bounds check covers a click that arrives after a
    // state with fewer dialogs.
    for (int i = 0; i < 2; ++i) {
        m_dialog[i] = new QPushButton(i == 0 ? "Ustawienia" : "Źródło", camera);
        m_dialog[i]->setObjectName(i == 0 ? "Button3" : "Button4");
        m_dialog[i]->setProperty("tag", 99); // the caption is the device dialog's name
        m_dialog[i]->setToolTip("Okno ustawień, które oferuje kamera");
        m_dialog[i]->hide(); // shown for the dialogs a device offers
        dialogs->addWidget(m_dialog[i]);
        connect(m_dialog[i], &QPushButton::clicked, this, [this, i] {
            if (i < static_cast<int>(m_dialogs.size())) {
                const int kind = static_cast<int>(m_dialogs[static_cast<size_t>(i)].kind);
                m_camera->post([worker = m_worker, kind] { worker->showDialog(kind); });
            }
        });
    }
    dialogs->addStretch(1);
    cameraForm->addRow(dialogs);
    top->addWidget(camera, 1);

    m_chroma =
        new ChromaKeyBox({"group_RxSpinEdit4", {"RxSpinEdit4", "RxSpinEdit5", "RxSpinEdit6"}, "Button11", "Button9"},
                         m_form.model(), views, m_refresh, this);
    top->addWidget(m_chroma, 1);

    auto *live = new QGroupBox("Podgląd live view", this);
    live->setObjectName("group_CheckBox16_");
    auto *liveLayout = new QVBoxLayout(live);
    for (const char *name : {"CheckBox16_", "CheckBox24_", "ALCheckBox5_"})
        liveLayout->addWidget(control(name, live, live));
    liveLayout->addStretch(1);
    top->addWidget(live, 1);
    layout->addLayout(top);

    auto *views2 = new QHBoxLayout();
    m_live = new PictureView("cap", QColor(0x20, 0x30, 0x80), this);
    m_result = new PictureView("ImageEn1", Qt::white, this);
    for (PictureView *view : {m_live, m_result})
        view->setFixedSize(kLiveWidth, kLiveWidth * 3 / 4);
    m_live->setMessage(pageText(m_form, "cam_choose", "Wybierz kamerę z listy „Wideo”"));
    views2->addWidget(m_live);
    views2->addWidget(m_result);
    views2->addStretch(1);
    layout->addLayout(views2);
    layout->addStretch(1);

    auto *foot = new QHBoxLayout();
    foot->addWidget(control("Button10", this));
    foot->addStretch(1);
    for (const char *name : {"Button1", "Button7", "ALButton8"}) {
        QWidget *button = control(name, this);
        button->setMinimumWidth(110);
        foot->addWidget(button);
    }
    layout->addLayout(foot);

    // activated fires only on the operator's choice, so refilling the lists in showState posts no
    // device or mode change back to the worker.
    connect(m_sources, &QComboBox::activated, this, &WebcamPage::deviceChosen);
    connect(m_modes, &QComboBox::activated, this, &WebcamPage::modeChosen);
}

void WebcamPage::setButtonEnabled(const char *button, bool enabled)
{
    m_form.model().at(button).enabled = enabled;
    m_refresh();
}

void WebcamPage::setErrorShown(bool shown)
{
    m_error->setVisible(shown);
}

void WebcamPage::enter()
{
    // Cleared until entered() reports, so a state published meanwhile with nothing running shows
    // the prompt.
    m_started = false;
    m_camera->post([worker = m_worker, carried = m_carried] { worker->enterPage(carried); });
}

void WebcamPage::entered(bool started, const CarriedSetup &carried, const VideoPageState &state)
{
    m_carried = carried;
    m_started = started;
    showState(state);
    setErrorShown(!started);
    if (started)
        sizeViews(state.format);
    m_result->fill(Qt::white);
}

void WebcamPage::showState(const VideoPageState &state)
{
    {
        // No match for the device name makes findText return -1, which leaves the list without a
        // selection.
        const QSignalBlocker blockSources(m_sources);
        m_sources->clear();
        for (const std::string &name : state.videoDevices)
            m_sources->addItem(qs(name));
        m_sources->setCurrentIndex(m_sources->findText(qs(state.device), Qt::MatchExactly));
    }
    {
        const QSignalBlocker blockModes(m_modes);
        m_modes->clear();
        for (const std::string &text : state.modes.texts)
            m_modes->addItem(qs(text));
        m_modes->setCurrentIndex(state.modes.current);
    }
    m_dialogs = state.dialogs;
    // The current captions go in as defaults for dialogButtonCaptions. Buttons beyond the number
    // of offered dialogs are hidden: with one dialog, only the first button shows.
    std::string captions[2] = {m_dialog[0]->text().toStdString(), m_dialog[1]->text().toStdString()};
    dialogButtonCaptions(m_dialogs, captions[0], captions[1]);
    for (int i = 0; i < 2; ++i) {
        m_dialog[i]->setText(qs(captions[i]));
        m_dialog[i]->setVisible(i < static_cast<int>(m_dialogs.size()));
    }
    if (state.format.width > 0)
        sizeViews(state.format);
    // The prompt replaces the live view only when the worker reports nothing running and the page
    // has not started a device itself.
    if (!state.running && !m_started)
        m_live->setMessage(state.videoDevices.empty()
                               ? pageText(m_form, "cam_none", "Nie znaleziono kamery")
                               : pageText(m_form, "cam_choose", "Wybierz kamerę z listy „Wideo”"));
}

void WebcamPage::sizeViews(const TVideoFormat &format)
{
    // Views grow past 480 only when the page is wider than 1000 px. Each then takes half the width
    // less 40, capped at 640: a width of 1200 gives min(640, 580) = 580.
    const int viewWidth = width() > 2 * kLiveWidth + 40 ? std::min(kLargestLiveWidth, (width() - 40) / 2) : kLiveWidth;
    const int viewHeight = previewHeight(viewWidth, format);
    m_live->setFixedSize(viewWidth, viewHeight);
    m_result->setFixedSize(viewWidth, viewHeight);
}

void WebcamPage::deviceChosen(int index)
{
    if (index < 0)
        return;
    const std::string device = m_sources->itemText(index).toStdString();
    setButtonEnabled("Button1", true);
    setErrorShown(false);
    // Set at once, so a state published before the device runs does not replace the "starting"
    // message.
    m_started = true;
    m_live->setMessage(pageText(m_form, "cam_starting", "Uruchamianie kamery…"));
    m_camera->post([worker = m_worker, carried = m_carried, device] { worker->chooseDevice(carried, device); });
    m_result->fill(Qt::white);
}

void WebcamPage::modeChosen(int index)
{
    if (index < 0)
        return;
    m_camera->post([worker = m_worker, index] { worker->chooseMode(index); });
    m_result->fill(Qt::white);
    setButtonEnabled("Button1", true);
    setErrorShown(false);
}

// Returns true for the two buttons this page handles and false for any other. A repeated Button1
// during a save is swallowed.
bool WebcamPage::press(const std::string &button)
{
    if (button == "Button1") {
        if (m_saving)
            return true;
        m_saving = true;
        const std::string device = m_sources->currentText().toStdString();
        m_camera->post([worker = m_worker, carried = m_carried, device] { worker->save(carried, device); });
        return true;
    }
    if (button == "Button10") {
        startShot();
        return true;
    }
    return false;
}

void WebcamPage::startShot()
{
    // A shot in progress ignores further starts. Button10 stays disabled until finishShot or the
    // shot's render enables it again.
    if (m_shotStep != 0)
        return;
    setButtonEnabled("Button10", false);
    m_frameSaved = false;
    m_shotStep = 1;
    m_camera->post([worker = m_worker] { worker->grabTestFrame(false); });
    m_shotTimer.start(kShotWaitMs);
}

// Reached after the second wait, or after a first wait whose frame already arrived. In both cases
// finishShot decides by whether the file exists.
void WebcamPage::shotWaitOver()
{
    if (m_shotStep == 1 && !m_frameSaved) {
        // No frame in time: the chosen mode again, and a second request.
        m_shotStep = 2;
        m_camera->post([worker = m_worker] { worker->grabTestFrame(true); });
        m_shotTimer.start(kShotWaitMs);
        return;
    }
    finishShot();
}

void WebcamPage::finishShot()
{
    m_shotTimer.stop();
    m_shotStep = 0;
    const ChromaFields fields = m_chroma->clamped();
    // The file's existence decides, not m_frameSaved, so a test.bmp left by an earlier shot also
    // counts.
    if (!fs::exists(testFramePath().toStdString())) {
        m_result->setMessage(pageText(m_form, "cam_noframe", "Kamera nie przekazała obrazu"));
        // The operator may try again (another mode, the camera plugged back in).
        setButtonEnabled("Button10", true);
        return;
    }
    m_shotRender = true;
    m_render->request(testFramePath(), fields);
}

void WebcamPage::render(const ChromaFields &fields)
{
    // Chroma edits re-render the current test frame and leave Button10 alone.
    m_render->request(testFramePath(), fields);
}

void WebcamPage::release()
{
    // A pending shot wait is stopped first, so shotWaitOver cannot post to the worker while it is
    // being released.
    m_shotTimer.stop();
    VideoTestWorker *worker = m_worker;
    m_camera->finish([worker] { worker->release(); }, "Kamera: the web camera did not stop");
}

} // namespace velano::admin
