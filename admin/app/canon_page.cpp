/*
 * Drives the Canon test page from the window's thread. Each camera operation is posted to the
 * CameraThread as a lambda that captures only the worker pointer, and the worker's signals come
 * back to connectResult, showParams, frameReady, frameMissing and photoDone. A 500 ms timer asks
 * for one live-view frame at a time, guarded by m_busy, and a frame may lay the live and result
 * views out again side by side. A test photo pauses the timer until photoDone; KeyedRender then
 * keys the file with the chroma box's checked fields and shows it in the result view. Buttons are
 * enabled through the form model, followed by m_refresh.
 */
#include "canon_page.h"

#include "chroma_key_box.h"
#include "keyed_render.h"
#include "log.h"
#include "paths.h"
#include "pattern_qt.h"
#include "picture_view.h"
#include "rotate.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace velano::admin {

namespace {

// One live-view grab is asked for per tick, and ticks that find a grab still pending are skipped,
// so the real frame rate can be lower.
constexpr int kLiveViewIntervalMs = 500;

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Refills a combo with the camera's list and selects the camera's current value. Signals are
// blocked so that other listeners of the combo do not see the refill.
void fillCombo(QComboBox *combo, const std::vector<std::string> &items, const std::string &current)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string &item : items)
        combo->addItem(qs(item));
    // findText gives -1 for a value that is not in the list, which leaves the combo with no
    // selection.
    combo->setCurrentIndex(combo->findText(qs(current), Qt::MatchExactly));
    // An empty current value with no match leaves the combo unselected.
    if (combo->currentIndex() < 0 && !current.empty()) {
        combo->addItem(qs(current)); // the camera's value, also when its list does not offer it
        combo->setCurrentIndex(combo->count() - 1);
    }
}

} // namespace

CanonPage::CanonPage(AdminForm &form, ControlViews &views, std::function<void()> refresh, QWidget *parent)
    : QWidget(parent), m_form(form), m_refresh(std::move(refresh))
{
    setObjectName("TabSheet23");
    buildLayout(views);
    m_render = new KeyedRender(this);
    connect(m_render, &KeyedRender::rendered, this, [this](const QImage &picture, const QString &error) {
        // A null picture means the render failed, and error then carries the reason shown after
        // the page's text.
        if (!picture.isNull())
            m_result->setImage(picture);
        else
            m_result->setMessage(pageText(m_form, "cam_noshow", "Nie można pokazać zdjęcia próbnego:") + " " + error);
    });
    connect(m_chroma, &ChromaKeyBox::renderDue, this, [this](const ChromaFields &fields) {
        // A chroma change keys the last test photo again: patterns/test.jpg, the same file that
        // the worker's takePicture downloads into.
        m_render->request(qs((resolvePath("patterns") / "test.jpg").string()), fields);
    });
    connect(m_chroma, &ChromaKeyBox::saveFailed, this,
            [this](const QString &error) { QMessageBox::warning(this, window()->windowTitle(), error); });

    m_worker = new CanonTestWorker();
    connect(m_worker, &CanonTestWorker::connectResult, this, &CanonPage::connectResult);
    connect(m_worker, &CanonTestWorker::paramsChanged, this, &CanonPage::showParams);
    connect(m_worker, &CanonTestWorker::frameReady, this, &CanonPage::frameReady);
    // A grab that gave no frame only clears m_busy, so the next tick may try again.
    connect(m_worker, &CanonTestWorker::frameMissing, this, [this] { m_busy = false; });
    connect(m_worker, &CanonTestWorker::pictureDone, this, &CanonPage::photoDone);
    // The worker is handed to CameraThread, which runs it. m_worker is kept only to build the
    // posted lambdas.
    m_camera = std::make_unique<CameraThread>(m_worker, "Canon", this);

    m_liveTimer.setInterval(kLiveViewIntervalMs);
    connect(&m_liveTimer, &QTimer::timeout, this, &CanonPage::liveTick);
}

CanonPage::~CanonPage()
{
    // Destruction closes the camera too, by the same path as window closing.
    release();
}

void CanonPage::buildLayout(ControlViews &views)
{
    auto control = [&](const char *name, QWidget *parent, QWidget *group = nullptr) {
        // Every form control is placed through placeControl with the shared views map.
        return placeControl(views, name, parent, group);
    };

    auto *layout = new QVBoxLayout(this);
    m_error = cameraErrorLabel("errkamera2", this);
    m_error->hide();
    layout->addWidget(m_error);

    // The two views sit side by side at sizes the live view's aspect ratio decides.
    m_viewArea = new QWidget(this);
    m_viewArea->setObjectName("viewArea");
    // m_panel1 and m_result get no layout inside m_viewArea; placeViews sets their geometry by
    // hand.
    m_panel1 = new QWidget(m_viewArea);
    m_panel1->setObjectName("Panel1");
    auto *panel1Layout = new QVBoxLayout(m_panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    m_live = new PictureView("cap_img", QColor(0x20, 0x20, 0x20), m_panel1);
    panel1Layout->addWidget(m_live);
    m_result = new PictureView("ImageEn3", Qt::black, m_viewArea);
    layout->addWidget(m_viewArea, 1);

    m_panel7 = new QWidget(this);
    m_panel7->setObjectName("Panel7");
    auto *panel = new QVBoxLayout(m_panel7);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout();
    for (const char *name : {"Button12", "Button13", "Button14"})
        buttons->addWidget(control(name, m_panel7));
    buttons->addStretch(1);
    panel->addLayout(buttons);

    auto *groups = new QHBoxLayout();
    auto *params = new QGroupBox("Parametry Canon", m_panel7);
    params->setObjectName("GroupBox8");
    auto *columns = new QHBoxLayout(params);
    auto *camera = new QGroupBox("Parametry w aparacie", params);
    camera->setObjectName("GroupBox8a");
    auto *cameraForm = new QFormLayout(camera);
    m_cameraName = new QLabel(camera);
    m_cameraName->setObjectName("lCameraName");
    m_cameraName->setProperty("tag", 99); // the camera's own name
    cameraForm->addRow(m_cameraName);
    m_iso = new QComboBox(camera);
    m_iso->setObjectName("ComboBox11");
    m_iso->setProperty("tag", 99); // the camera's own values
    m_tv = new QComboBox(camera);
    m_tv->setObjectName("ComboBox12");
    m_tv->setProperty("tag", 99);
    m_battery = new QProgressBar(camera);
    m_battery->setObjectName("ProgressBar1");
    m_battery->setRange(0, 100);
    m_battery->setValue(0);
    const std::pair<const char *, QWidget *> rows[] = {
        {"Czułość wg ISO", m_iso}, {"Czas naświetlania Tv", m_tv}, {"Stan naładowania baterii", m_battery}};
    for (const auto &[caption, field] : rows) {
        // Translated through the field: "Label_" + the name of a list, the bar's own name.
        auto *label = new QLabel(caption, camera);
        label->setBuddy(field);
        cameraForm->addRow(label, field);
    }
    columns->addWidget(camera);

    auto *system = new QGroupBox("Parametry w systemie", params);
    system->setObjectName("group_CheckBox17");
    auto *systemForm = new QFormLayout(system);
    systemForm->addRow(control("CheckBox17", system));
    // The Edit3 control must be a line edit for this cast. It only shows the stored Tv, which
    // saveTv writes into the model.
    auto *edit3 = static_cast<QLineEdit *>(control("Edit3", system));
    edit3->setReadOnly(true);
    auto *edit3Label = new QLabel("Czas naświetlania Tv", system);
    edit3Label->setBuddy(edit3);
    systemForm->addRow(edit3Label, edit3);
    auto *saveTv = new QPushButton("Zapisz ustawinia", system);
    saveTv->setObjectName("Button29");
    systemForm->addRow(saveTv);
    columns->addWidget(system);
    groups->addWidget(params, 2);

    // The chroma box edits the form's own RxSpinEdit fields through the model and shares
    // m_refresh, so its values and the settings form stay the same.
    m_chroma =
        new ChromaKeyBox({"group_RxSpinEdit1", {"RxSpinEdit1", "RxSpinEdit2", "RxSpinEdit3"}, "Button17", "Button15"},
                         m_form.model(), views, m_refresh, m_panel7);
    groups->addWidget(m_chroma, 1);

    auto *live = new QGroupBox("Podgląd live view", m_panel7);
    live->setObjectName("group_CheckBox16");
    auto *liveLayout = new QVBoxLayout(live);
    for (const char *name : {"CheckBox16", "CheckBox24", "ALCheckBox5", "ALCheckBox2", "cannon_pop"})
        liveLayout->addWidget(control(name, live, live));
    liveLayout->addStretch(1);
    groups->addWidget(live, 1);
    panel->addLayout(groups);

    auto *foot = new QHBoxLayout();
    foot->addStretch(1);
    for (const char *name : {"Button16", "ALButton9"}) {
        QWidget *button = control(name, m_panel7);
        button->setMinimumWidth(110);
        foot->addWidget(button);
    }
    panel->addLayout(foot);
    layout->addWidget(m_panel7);

    // activated is emitted only on a user's choice, so fillCombo's refills post no new settings.
    // The name is copied into the lambda because the lambda runs later on the camera thread.
    connect(m_iso, &QComboBox::activated, this, [this](int index) {
        const std::string name = m_iso->itemText(index).toStdString();
        m_camera->post([worker = m_worker, name] { worker->setIso(name); });
    });
    connect(m_tv, &QComboBox::activated, this, [this](int index) {
        const std::string name = m_tv->itemText(index).toStdString();
        m_camera->post([worker = m_worker, name] { worker->setTv(name); });
    });
    connect(saveTv, &QPushButton::clicked, this, &CanonPage::saveTv);
}

void CanonPage::setButtonEnabled(const char *button, bool enabled)
{
    // The model holds a button's state, and m_refresh then carries it to the widget.
    m_form.model().at(button).enabled = enabled;
    m_refresh();
}

void CanonPage::enter()
{
    // m_connected is cleared so that the first report sets the buttons and the error label afresh.
    m_connected = false;
    m_live->setMessage(pageText(m_form, "canon_connecting", "Łączenie z aparatem…"));
    m_camera->post([worker = m_worker] { worker->connectCamera(); });
}

void CanonPage::connectResult(bool connected)
{
    m_connected = connected;
    m_error->setVisible(!connected);
    setButtonEnabled("Button12", connected);
    // Any earlier result picture is cleared on each connect result.
    m_result->setImage(QImage());
    if (!connected)
        m_live->setMessage(pageText(m_form, "canon_none", "Nie znaleziono aparatu"));
    else if (!m_liveTimer.isActive())
        m_live->setMessage(pageText(m_form, "canon_press", "Naciśnij „Pokaż podgląd”"));
    if (m_panel1->width() < 10) { // the views' first size, before any frame
        double aspect = 1.0;
        // A 3 by 2 size is laid out with a local aspect of 1.0, so m_lastAspect is left untouched.
        if (auto size = liveViewLayout(aspect, 3, 2, m_panel7->y(), m_panel7->width()))
            placeViews(*size);
    }
}

void CanonPage::showParams(const CanonParams &params)
{
    fillCombo(m_iso, params.isoList, params.iso);
    fillCombo(m_tv, params.tvList, params.tv);
    m_tvList = params.tvList;
    // The battery level is clamped to the bar's 0..100 range, so a reading of 130 shows as 100.
    m_battery->setValue(std::clamp(params.battery, 0, 100));
    m_cameraName->setText(qs(params.cameraName));
    // Button12 follows the connection only when it changes, so repeated reports do not refresh the
    // form each time.
    if (m_connected && !params.connected) {
        // The camera went away (unplugged, switched off): live view stops, the page stays.
        m_liveTimer.stop();
        m_busy = false;
        m_live->setMessage(pageText(m_form, "canon_lost", "Aparat odłączony"));
        setButtonEnabled("Button12", false);
    } else if (!m_connected && params.connected) {
        setButtonEnabled("Button12", true);
    }
    m_connected = params.connected;
    m_error->setVisible(!params.connected);
}

bool CanonPage::press(const std::string &button)
{
    // Only Button12, Button13 and Button14 are handled here; any other name returns false.
    if (button == "Button12") {
        startLiveView();
        return true;
    }
    if (button == "Button13") {
        takePhoto();
        return true;
    }
    if (button == "Button14") {
        saveResult();
        return true;
    }
    return false;
}

void CanonPage::startLiveView()
{
    // Live view is switched on in the camera before the ticks start. m_lastAspect is reset so that
    // the first frame lays the views out again.
    m_camera->post([worker = m_worker] { worker->setLiveView(true); });
    m_liveTimer.start();
    m_busy = false;
    m_lastAspect = 1.0;
}

void CanonPage::liveTick()
{
    if (m_busy)
        return; // the last frame is still on its way
    // m_busy stays set until frameReady or frameMissing, so posts never pile up when the camera
    // takes longer than 500 ms per frame.
    m_busy = true;
    m_camera->post([worker = m_worker] { worker->grabFrame(); });
}

void CanonPage::frameReady(const QImage &picture)
{
    m_busy = false;
    QImage frame = picture;
    // With CheckBox16 checked, the frame is mirrored by converting it to imaging::Image and back.
    if (m_form.model().at("CheckBox16").checked) {
        imaging::Image bitmap = fromQImage(frame);
        imaging::MirrorBitmap(bitmap, true);
        frame = toQImage(bitmap);
    }
    m_live->setImage(frame);
    layoutViews(frame);
}

void CanonPage::layoutViews(const QImage &frame)
{
    // The views move only when liveViewLayout yields a size, and that frame is then also shown in
    // the result view.
    if (auto size = liveViewLayout(m_lastAspect, frame.width(), frame.height(), m_panel7->y(), m_panel7->width())) {
        placeViews(*size);
        m_result->setImage(frame);
    }
}

void CanonPage::placeViews(const ViewSize &size)
{
    // The live panel sits at the left and the result view to its right at the same size. With a
    // width of 400, the result starts at x 400 and the pair spans 800.
    m_panel1->setGeometry(0, 0, size.width, size.height);
    m_result->setGeometry(size.width, 0, size.width, size.height);
}

void CanonPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new window size lays the views out again with the next frame.
    m_lastAspect = 1.0;
    // m_panel7 is null until buildLayout has made it. With live view stopped no frame will come,
    // so the views are laid out now from the shown picture's size, or from 3 by 2 if nothing is
    // shown.
    if (!m_liveTimer.isActive() && m_panel7) {
        double aspect = 1.0;
        const QImage &shown = m_live->image();
        if (auto size = liveViewLayout(aspect, shown.isNull() ? 3 : shown.width(), shown.isNull() ? 2 : shown.height(),
                                       m_panel7->y(), m_panel7->width()))
            placeViews(*size);
    }
}

void CanonPage::takePhoto()
{
    // A second press while a photo is under way does nothing; the worker also refuses a photo
    // while its own attempt runs.
    if (m_photoUnderWay)
        return;
    m_photoUnderWay = true;
    m_liveTimer.stop(); // live view pauses
    // Button13 stays disabled until photoDone, which also decides whether the timer restarts.
    setButtonEnabled("Button13", false);
    m_result->setMessage(pageText(m_form, "canon_shot", "Zdjęcie próbne…"));
    m_camera->post([worker = m_worker] { worker->takePicture(); });
}

void CanonPage::photoDone(const QString &file)
{
    m_photoUnderWay = false;
    setButtonEnabled("Button13", true);
    m_photoFile = file;
    // An empty name means the worker had no driver, could not prepare the target, or got no file
    // after both attempts.
    if (file.isEmpty()) {
        m_result->setMessage(pageText(m_form, "canon_nophoto", "Aparat nie przekazał zdjęcia"));
        return; // live view stays paused
    }
    // The photo is keyed with the chroma box's clamped fields, which also writes any corrected
    // values back to the form.
    m_render->request(file, m_chroma->clamped());
    // Live view resumes only if the camera is still connected.
    if (m_connected)
        m_liveTimer.start();
}

void CanonPage::saveResult()
{
    // The picture is taken before the running check. QImage is implicitly shared, so the
    // background lambda holds its own reference.
    const QImage picture = m_result->image();
    const QString path = QString::fromStdString(resolvePath("test_conv.bmp").string());
    if (m_resultSave.isRunning())
        return;
    // Earlier finished handlers are dropped so that each save shows at most one warning.
    m_resultSave.disconnect(this);
    connect(&m_resultSave, &QFutureWatcher<bool>::finished, this, [this, path] {
        // result() is false both for a null picture and for a failed BMP write, and both are
        // reported the same way.
        if (m_resultSave.result())
            return;
        addtolog("Zapisz zdjęcie: " + path.toStdString() + " not written");
        QMessageBox::warning(this, window()->windowTitle(), "Nie zapisano zdjęcia " + path);
    });
    m_resultSave.setFuture(
        QtConcurrent::run([picture, path] { return !picture.isNull() && picture.save(path, "BMP"); }));
}

void CanonPage::saveTv()
{
    // canonTvToStore works out, from the chosen Tv, CheckBox17 and the camera's Tv list, what is
    // stored and whether Edit3 changes.
    const TvToStore store =
        canonTvToStore(m_tv->currentText().toStdString(), m_form.model().at("CheckBox17").checked, m_tvList);
    // A throw from storing or saving is logged and shown to the user. m_refresh runs in either
    // case.
    try {
        storeCanonTv(store);
        if (store.write)
            m_form.model().at("Edit3").text = store.edit3;
        m_form.saveSettings();
    } catch (const std::exception &e) {
        addtolog(std::string("Zapisz ustawinia: ") + e.what());
        QMessageBox::warning(this, window()->windowTitle(), qs(e.what()));
    }
    m_refresh();
}

void CanonPage::release()
{
    m_liveTimer.stop();
    // A running save is waited for before the camera is closed.
    m_resultSave.waitForFinished();
    CanonTestWorker *worker = m_worker;
    // The worker's release is handed to finish, together with the text for a camera that does not
    // close.
    m_camera->finish([worker] { worker->release(); }, "Canon: the camera did not close");
}

} // namespace velano::admin
