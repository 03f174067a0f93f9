#pragma once

#include "booth_flow.h"
#include "booth_jobs.h"
#include "effects.h"
#include "frames_library.h"
#include "visit_files.h"

#include "audio.h"
#include "power.h"
#include "print_queues.h"
#include "printers.h"
#include "processes.h"
#include "serial.h"
#include "shell.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QTimer;

namespace velano {
class Browser;
} // namespace velano

namespace velano::signpad {
class SignpadControl;
}

namespace velano::booth {

class FaultPanel;
class FleetReporter;
class IdleWatch;

// The platform services the window drives; tests pass fakes.
struct BoothPlatform {
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Power> power;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<SerialRing> serial;
    // What the idle watch asks about the default printer; without them only the paper
    // count and the print limit are watched.
    std::unique_ptr<Printers> printers;
    std::unique_ptr<PrintQueues> printQueues;
};
BoothPlatform makeBoothPlatform();

// The booth's main window (`TForm1`): the guest pages in the embedded browser, the
// fault panel over them, the trace memo, the timers, and the effects of the visit flow.
class BoothWindow final : public QWidget, public VisitFileEffects {
    Q_OBJECT
public:
    // The device work is made by makeJobs once the window exists (it draws over it and
    // reports faults to it).
    using JobsFactory = std::function<std::unique_ptr<BoothJobs>(BoothWindow &window)>;
    BoothWindow(BoothPlatform platform, const JobsFactory &makeJobs, QWidget *parent = nullptr);
    ~BoothWindow() override;

    // FormCreate and FormActivate: reads the settings, prepares the folders, devices and
    // window, then shows the start page. Call once, after the window is shown.
    void startUp();

    const BoothFlow &flow() const { return m_flow; }
    BoothFlow &flow() { return m_flow; }
    // The platform's process look-ups, for the device work (a print helper already at work).
    Processes &processes() { return *m_platform.processes; }
    Browser &browser() { return *m_browser; }
    FaultPanel &statusPanel() { return *m_panel; }

    // BoothEffects
    void navigate(const std::string &target) override;
    void takePhoto(const ShotRequest &request) override;
    void showLivePreview(bool visible) override;
    void compose(const ComposeRequest &request) override;
    void applyEdits(const EditRequest &request) override;
    void startPrint(const PrintRequest &request) override;
    void startSend(const SendRequest &request) override;
    bool isSignaturePadRunning() override;
    void startSignaturePad(const PadRequest &request) override;
    void closeSignaturePadWindow() override;
    void endSignaturePad() override;
    void statusCodeChanged(int code) override;
    void showStatusPanel(int code, const std::string &printerStateWords) override;
    void startTimer(TimerId id, std::chrono::milliseconds interval) override;
    void stopTimer(TimerId id) override;
    void keepKiosk(bool hidePointer) override;
    void showTimeOutCount(int ticks) override;
    void showPasswordGate() override;
    void closeBooth() override;
    void switchOff(bool reboot) override;
    void trace(const std::string &line) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onNavigateComplete(const std::string &url);
    void showShot(const std::string &path, int photoNumber);
    void applyStartupSettings();
    void openStartButton();
    void muteSound();
    void layoutChildren();
    void shutdownSequence();
    // The trace memo as a report for runGuarded.
    std::function<void(const std::string &)> traceLine();

    BoothPlatform m_platform;
    FramesLibrary m_library;
    BoothFlow m_flow;
    VisitFiles m_files;
    std::unique_ptr<BoothJobs> m_jobsOwner;
    BoothJobs *m_jobs = nullptr;
    Browser *m_browser = nullptr;
    FaultPanel *m_panel = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    signpad::SignpadControl *m_pad = nullptr;
    IdleWatch *m_watch = nullptr;
    FleetReporter *m_fleet = nullptr;
    std::array<QTimer *, kTimerCount> m_timers{};
    std::optional<double> m_savedVolume;
    bool m_handling = false;
    bool m_navigatedWhileHandling = false;
    bool m_closing = false;
};

} // namespace velano::booth
