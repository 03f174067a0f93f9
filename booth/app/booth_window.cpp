/*
 * Carries out the visit flow's effects by forwarding each request to the device jobs, browser,
 * signature pad, timers and panels, and routes each result back into m_flow on the UI thread. The
 * constructor builds every child the effects touch; startUp then reads the settings, checks the
 * devices and activates the flow. Closing runs shutdownSequence once, which restores the desktop
 * and ends the pad, serial port and jobs.
 */
#include "booth_window.h"

#include "audio.h"
#include "browser.h"
#include "clock.h"
#include "fault_panel.h"
#include "page_data.h"
#include "shot_preview.h"
#include "fleet_reporter.h"
#include "flow_start.h"
#include "idle_watch.h"
#include "log.h"
#include "passclose_dialog.h"
#include "paths.h"
#include "power.h"
#include "processes.h"
#include "serial.h"
#include "settings.h"
#include "shell.h"
#include "signpad_client.h"
#include "slot_guard.h"
#include "printer_setup.h"
#include "startup_files.h"
#include "status_messages.h"
#include "status_texts.h"
#include "text.h"
#include "trace_file.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextStream>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <fstream>

namespace velano::booth {
namespace fs = std::filesystem;

namespace {
constexpr qint64 kPrintPageMinimumMs = 4000;
}

// Builds the real services, one per BoothPlatform field, in its declaration order.
BoothPlatform makeBoothPlatform()
{
    return {makeShell(),      makeAudio(), makePower(), makeProcesses(), makeSerialRing(), makeConfiguredPrinters(),
            makePrintQueues()};
}

BoothWindow::BoothWindow(BoothPlatform platform, const JobsFactory &makeJobs, QWidget *parent)
    : QWidget(parent),
      m_platform(std::move(platform)),
      m_flow(*this, m_library),
      m_files(m_flow.settings(), m_library, [this](const std::string &line) { trace(line); })
{
    useFiles(m_files);
    setObjectName("TForm1");
    setWindowTitle("Velano");
    setAutoFillBackground(true);
    // A black window with white text sits behind the pages and panels.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);

    m_browser = makeBrowser(this, programFolder());
    m_browser->widget()->setObjectName("EmbeddedWB1");
    // Page loads, clicks (the flow's answer goes back to the browser), user activity and refused
    // URLs each reach the flow or the log.
    m_browser->setHandlers({[this](const std::string &url) { onNavigateComplete(url); },
                            [this](int x, int y) { return m_flow.browserClick(x, y); },
                            [this] { m_flow.userActivity(); },
                            [this](const std::string &url) { log("Browser refused " + url); }});

    m_panel = new FaultPanel(this);
    // Presses on the fault panel and double-clicks on the memo are caught in eventFilter.
    m_panel->installEventFilter(this);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName("Memo1");
    m_memo->setReadOnly(true);
    m_memo->setFrameStyle(QFrame::NoFrame);
    m_memo->setStyleSheet("background: black; color: white;");
    m_memo->hide();
    m_memo->viewport()->installEventFilter(this);

    m_pad = new signpad::SignpadControl(signpad::defaultSignpadProgram(), this);
    connect(m_pad, &signpad::SignpadControl::closeFinished, this,
            [this](signpad::CloseOutcome outcome, const QString &detail) {
                // Only outcomes other than Saved are traced.
                if (outcome != signpad::CloseOutcome::Saved)
                    trace(std::string("kvsignt: ") + signpad::closeOutcomeName(outcome) + " " + detail.toStdString());
            });
    connect(m_pad, &signpad::SignpadControl::startFailed, this,
            [this](const QString &commandLine) { log("kvsign: cannot start " + commandLine.toStdString()); });

    // Each TimerId has its own QTimer, stored at the index of its enum value, which startTimer and
    // stopTimer use; a timeout hands that id back to the flow.
    for (int i = 0; i < kTimerCount; ++i) {
        const auto id = static_cast<TimerId>(i);
        auto *timer = new QTimer(this);
        timer->setObjectName(QString("Timer") + timerName(id));
        connect(timer, &QTimer::timeout, this, [this, id] { m_flow.timerFired(id); });
        m_timers[i] = timer;
    }
    // The printer services move into the idle watch, so m_platform no longer holds them after this
    // line.
    m_watch = new IdleWatch(m_flow, std::move(m_platform.printers), std::move(m_platform.printQueues), this);
    m_fleet = new FleetReporter(
        m_flow, [this] { return m_watch->printerWords(); }, [this] { return m_watch->printerSupplies(); }, this);
    // The jobs come last because the factory gets the fully built window; m_jobs is only set here,
    // and setPrinterReady follows so its callback finds it.
    m_jobsOwner = makeJobs(*this);
    m_jobs = m_jobsOwner.get();
    m_watch->setPrinterReady([this] { m_jobs->printerReady(); });
}

BoothWindow::~BoothWindow() = default;

void BoothWindow::startUp()
{
    // FormCreate: the kiosk window first, then the flow's start-up (counters, settings,
    // status texts, then the visit state and folders), then what the window owns.
    if (isOn(getfieldbyini("StayOnTop", "1")))
        m_platform.shell->prepareWindow(*this, ShellWindowKind::FullScreen);
    const FlowStart start = readFlowStart();
    m_flow.startUp(start.settings, start.countersReset);
    // Unreadable settings show as the no-active-pattern status.
    if (!start.settingsReadable)
        m_flow.setStatusCode(NoActivePattern);
    readPrintMargins();
    if (!m_jobs->findDefaultPrinter()) {
        AddLog("Brak drukarki domyslnej", true);
        m_flow.setStatusCode(NoDefaultPrinter);
    }
    // Zero means the camera is ready; any other value becomes the status code itself.
    if (const int cameraFault = m_jobs->initCamera(m_flow.settings().canon)) {
        AddLog("Camera fault " + std::to_string(cameraFault) + " at start: " + cameraFaultReason(cameraFault), true);
        m_flow.setStatusCode(cameraFault);
    }
    AddLog("Wersja - " + versionDate(), true);
    const std::string skin = getfieldbyini("skin", "demo");
    if (!rewriteSkinLine(resolvePath("patterns/js/config.js"), skin))
        trace("config.js: missing");
    trace("config.Skin = " + skin);
    // The skin's colours come from patterns/<language>/<skin>/skin.css, for example with skin
    // "demo".
    m_panel->setSkin(
        readSkinColours(resolvePath("patterns/" + std::string(kBoothLanguage) + "/" + skin + "/skin.css")));
    clearButtonImage(kBoothLanguage);
    applyStartupSettings();
    muteSound();
    openStartButton();
    layoutChildren();
    m_panel->show();
    m_panel->raise();

    // FormActivate
    m_flow.activate();
    // The idle watch and fleet reporting start only once the flow is active.
    m_watch->start();
    m_fleet->start(versionDate());
}

void BoothWindow::applyStartupSettings()
{
    QFont font(QString::fromStdString(getfieldbyini("kvmessageFontNamee", "Arial")));
    // std::max keeps the size at least 1, so a setting of 0 or -3 gives 1 point.
    font.setPointSize(std::max(1, parseInt(getfieldbyini("kvmessageFontSize", "12"), 12)));
    m_panel->setFont(font);
    const int colour = parseInt(getfieldbyini("kvmessageFontColor", "16777215"), 16777215);
    // Windows colour integers hold red in the low byte.
    m_panel->setMessageFont(font, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    m_panel->clear();
    if (m_flow.settings().hideCursor)
        m_platform.shell->setPointerHidden(true);
    m_memo->setVisible(m_flow.settings().showMemoTrace);
}

void BoothWindow::muteSound()
{
    // With sound on, the volume is left alone; otherwise a known level is saved and set to 0, and
    // shutdownSequence restores it.
    if (isOn(getfieldbyini("sound_on", "0")))
        return;
    m_savedVolume = m_platform.audio->masterLevel();
    if (m_savedVolume)
        m_platform.audio->setMasterLevel(0.0);
}

void BoothWindow::openStartButton()
{
    const FlowSettings &s = m_flow.settings();
    trace("ButComON:" + std::to_string(s.portComBut) + ", " + (s.butComOn ? "1" : "0"));
    if (!m_flow.startButtonPortOpen())
        return;
    // The device name is made from the port number and the PortComDevice setting.
    const std::string device = serialDeviceForPort(s.portComBut, getfieldbyini("PortComDevice", "@sp"));
    // Each signal from the port acts as a press of the start button.
    if (m_platform.serial->open(device, [this] { m_flow.startButton(); }))
        trace("COM:" + std::to_string(s.portComBut));
    else
        AddLog("COM:" + std::to_string(s.portComBut) + "  ERROR", true);
}

void BoothWindow::onNavigateComplete(const std::string &url)
{
    // These flags record whether the flow called navigate while handling this load, because
    // navigate sets m_navigatedWhileHandling only while m_handling is true.
    m_handling = true;
    m_navigatedWhileHandling = false;
    m_flow.navigateComplete(url);
    m_handling = false;
    // The page keeps its URL unless the booth moved on; forgetting the fragment lets the
    // same notification, sent again, reach the flow again.
    if (!m_navigatedWhileHandling && url.find('#') != std::string::npos)
        m_browser->forgetFragment();
}

void BoothWindow::navigate(const std::string &target)
{
    if (m_handling)
        m_navigatedWhileHandling = true;
    m_browser->navigate(target);
}

void BoothWindow::takePhoto(const ShotRequest &request)
{
    // The previous shot's preview is cleared before the next shot starts.
    clearShotPreview(PageDataWriter::scriptFolder());
    // The number is copied because the request may not outlive the job; a preview appears only for
    // status 0 with a path, while the flow hears every result.
    m_jobs->takePhoto(request, [this, photoNumber = request.photoNumber](const ShotResult &result) {
        if (!result.statusCode && !result.path.empty())
            showShot(result.path, photoNumber);
        m_flow.shotFinished(result);
    });
}

// The shot on the "TakePhoto" page, scaled off the UI thread to most of the screen.
void BoothWindow::showShot(const std::string &path, int photoNumber)
{
    const QSize fit = shotPreviewFit(size());
    // The watcher belongs to the window and deletes itself once finished; a false result from the
    // worker means the file could not be read.
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        runGuarded("shot preview", traceLine(), [&] {
            if (!watcher->result())
                trace("shot preview: cannot read " + path);
        });
    });
    // The worker gets copies of the path, number and size and writes the preview into the page
    // script folder.
    watcher->setFuture(QtConcurrent::run(
        [path, photoNumber, fit] { return writeShotPreview(path, photoNumber, fit, PageDataWriter::scriptFolder()); }));
}

void BoothWindow::showLivePreview(bool visible)
{
    m_jobs->showLivePreview(visible);
}

void BoothWindow::compose(const ComposeRequest &request)
{
    // The composition reads the signature the pad is still saving: it waits for its answer.
    m_pad->afterClose([this, request] {
        // The request is copied into the waiting callback, and its kind is kept for the flow's
        // answer.
        m_jobs->compose(request, [this, kind = request.kind](bool ok) { m_flow.compositionFinished(kind, ok); });
    });
}

void BoothWindow::applyEdits(const EditRequest &request)
{
    m_jobs->applyEdits(request, [this](bool ok) { m_flow.editsFinished(ok); });
}

void BoothWindow::startPrint(const PrintRequest &request)
{
    // A fast printer would end the print page within a second; the guest sees it for at
    // least kPrintPageMinimumMs before the booth moves on.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // The timer is shared so that it outlives this call: a result at 1,500 ms waits another 2,500
    // ms, while one at 4,200 ms goes to the flow at once.
    m_jobs->startPrint(request, [this, started](const PrintResult &result) {
        const qint64 left = kPrintPageMinimumMs - started->elapsed();
        if (left <= 0) {
            m_flow.printFinished(result);
            return;
        }
        // The window is the context object, so the delayed call is dropped if the window is gone.
        QTimer::singleShot(static_cast<int>(left), this, [this, result] { m_flow.printFinished(result); });
    });
}

void BoothWindow::startSend(const SendRequest &request)
{
    // The id and channel are copied per call, so each of several concurrent sends reports as
    // itself.
    m_jobs->startSend(request, [this, id = request.id, channel = request.channel](std::optional<int> code) {
        m_flow.sendFinished({id, channel, code});
    });
}

bool BoothWindow::isSignaturePadRunning()
{
    return m_pad->running();
}

void BoothWindow::startSignaturePad(const PadRequest &request)
{
    // The page measures its signing area in its own pixels; the pad places itself on the screen.
    const std::optional<PageArea> &area = request.area;
    std::optional<signpad::SigningArea> onScreen;
    if (area) {
        // Only the corner is mapped to screen coordinates; width and height stay in page pixels.
        const QPoint topLeft = m_browser->widget()->mapToGlobal(QPoint(area->left, area->top));
        onScreen = signpad::SigningArea{topLeft.x(), topLeft.y(), area->width, area->height};
    }
    m_pad->start(request.thumbnail, onScreen);
}

void BoothWindow::closeSignaturePadWindow()
{
    // The pad answers once it has written the signature files; the composition reads them later.
    m_pad->requestClose();
}

void BoothWindow::endSignaturePad()
{
    m_pad->end();
}

// No window change follows a status code; the panel is handled by showStatusPanel.
void BoothWindow::statusCodeChanged(int) {}

void BoothWindow::showStatusPanel(int code, const std::string &printerStateWords)
{
    // The texts are set for every code, but only a positive code shows the panel; the memo is
    // raised each time so it stays above it.
    const bool visible = code > 0;
    m_panel->setTexts(QString::fromStdString(statusMessage(code, printerStateWords)),
                      QString::fromStdString(statusHint(code)));
    m_panel->setVisible(visible);
    if (visible)
        m_panel->raise();
    m_memo->raise();
}

void BoothWindow::startTimer(TimerId id, std::chrono::milliseconds interval)
{
    // The interval is passed to QTimer as whole milliseconds in an int.
    m_timers[static_cast<int>(id)]->start(static_cast<int>(interval.count()));
}

void BoothWindow::stopTimer(TimerId id)
{
    m_timers[static_cast<int>(id)]->stop();
}

void BoothWindow::keepKiosk(bool hidePointer)
{
    // The window is moved back only when it is away from the top-left corner.
    if (pos() != QPoint(0, 0))
        move(0, 0);
    if (hidePointer)
        m_platform.shell->setPointerHidden(true);
    m_platform.shell->hidePanels();
}

void BoothWindow::showTimeOutCount(int ticks)
{
    // The countdown ticks are shown as the window title.
    setWindowTitle(QString::number(ticks));
}

void BoothWindow::showPasswordGate()
{
    // The dialog deletes itself on close; result 1 tells the flow that the gate was passed.
    auto *gate = new widgets::PassCloseDialog({PasswordGate::Copy::Booth, kBoothProduct, "", true}, this);
    gate->setAttribute(Qt::WA_DeleteOnClose);
    connect(gate, &QDialog::finished, this, [this](int result) { m_flow.passwordGateClosed(result == 1); });
    gate->start();
}

void BoothWindow::closeBooth()
{
    // Out of the flow's handler first: the shutdown sequence ends devices the flow uses.
    QTimer::singleShot(0, this, &QWidget::close);
}

void BoothWindow::switchOff(bool reboot)
{
    const bool ok = reboot ? m_platform.power->reboot() : m_platform.power->powerOff();
    // A refused reboot or power-off is traced with the platform's reason.
    if (!ok)
        trace("switch-off refused: " + m_platform.power->lastError());
}

void BoothWindow::trace(const std::string &line)
{
    // Each line goes both to the trace file and to the on-screen memo.
    appendToTraceFile(line);
    m_memo->appendPlainText(QString::fromStdString(line));
}

std::function<void(const std::string &)> BoothWindow::traceLine()
{
    return [this](const std::string &line) { trace(line); };
}

void BoothWindow::layoutChildren()
{
    m_browser->widget()->setGeometry(rect());
    m_panel->setGeometry(rect());
    // The memo is 120 px high and ends 100 px above the bottom: at height 1080 it starts at y 860,
    // and at 0 when the window is shorter than 220 px.
    m_memo->setGeometry(0, std::max(0, height() - 100 - 120), width(), 120);
}

void BoothWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The thumbnail box follows every change of window size.
    m_library.setThumbnailBox(patternThumbnailBox({width(), height()}));
    layoutChildren();
}

bool BoothWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The press is given in panel coordinates; the event still goes on to the base filter, so it
    // is not swallowed.
    if (watched == m_panel && event->type() == QEvent::MouseButtonPress) {
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_flow.statusPanelPress(p.x(), p.y());
    } else if (watched == m_memo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        m_flow.startButton();
    }
    return QWidget::eventFilter(watched, event);
}

void BoothWindow::closeEvent(QCloseEvent *event)
{
    // A close can arrive more than once, for example from closeBooth and from the system, but the
    // shutdown runs only on the first, and every close is accepted.
    if (!m_closing) {
        m_closing = true;
        shutdownSequence();
    }
    event->accept();
}

void BoothWindow::shutdownSequence()
{
    // FormClose: the desktop comes back first and again at the end, whatever fails between.
    stopTimer(TimerId::Start);
    // The watchers stop before any device is ended, so none of them reaches a device that is
    // closing.
    m_watch->stop();
    m_fleet->stop();
    m_platform.shell->showPanels();
    m_platform.shell->setPointerHidden(false);
    // An exception logs and skips the rest of these steps, but the desktop panels are still shown
    // after the catch.
    try {
        m_browser->navigate("about:blank");
        if (m_memo->isVisible()) {
            // The memo is saved, converted to CP1250, only when it was on screen.
            std::ofstream out(resolvePath("memovelano.txt"), std::ios::binary);
            out << utf8ToCp1250(m_memo->toPlainText().toStdString()) << "\r\n";
        }
        if (m_savedVolume)
            m_platform.audio->setMasterLevel(*m_savedVolume);
        // This waits for the pad to end before the serial port and the jobs are shut down.
        m_pad->endAndWait();
        m_platform.serial->close();
        m_jobs->shutdown();
    } catch (const std::exception &e) {
        AddLog(std::string("FormClose: ") + e.what(), true);
    }
    m_platform.shell->showPanels();
}

} // namespace velano::booth
