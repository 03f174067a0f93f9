#include "device_jobs.h"

#include "booth_capture.h"
#include "booth_capture_canon.h"
#include "capture_settings.h"
#include "clock.h"
#include "compose.h"
#include "download_server.h"
#include "gadgets.h"
#include "gallery_page_data.h"
#include "langtext.h"
#include "log.h"
#include "outbox_worker.h"
#include "page_data.h"
#include "page_table.h"
#include "booth_printing.h"
#include "printer_setup.h"
#include "send_effect.h"
#include "settings.h"
#include "shot_preview.h"
#include "slot_guard.h"
#include "status_texts.h"
#include "trace_file.h"
#include "video_capture.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QtConcurrent>

namespace velano::booth {

namespace {

// Runs work on a worker thread and hands its result to done on this object's thread.
// What work throws ends there: done gets failed, and the reason goes to the log. What
// done throws ends at the completion.
template <typename Result>
void runOffThread(QObject *owner, const std::string &what, std::function<Result()> work, Result failed,
                  std::function<void(Result)> done)
{
    auto *watcher = new QFutureWatcher<Result>(owner);
    auto error = std::make_shared<std::string>();
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, owner, [watcher, done, error, what] {
        watcher->deleteLater();
        Result result = watcher->result();
        if (!error->empty())
            runGuarded(what, {}, [&error] { throw std::runtime_error(*error); });
        runGuarded(what, {}, [&] { done(std::move(result)); });
    });
    watcher->setFuture(QtConcurrent::run([work = std::move(work), failed = std::move(failed), error] {
        try {
            return work();
        } catch (const std::exception &e) {
            *error = e.what();
        } catch (...) {
            *error = "unknown error";
        }
        return failed;
    }));
}

// What a sticker job brings back: its trace lines are shown on the UI thread.
struct EditOutcome {
    bool ok = false;
    std::vector<std::string> trace;
};

QImage toImage(const TCapturedBitmap &frame)
{
    QImage image(frame.width, frame.height, QImage::Format_RGB888);
    for (int y = 0; y < frame.height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < frame.width; ++x) {
            uint8_t b = 0, g = 0, r = 0;
            frame.pixel(x, y, b, g, r);
            line[3 * x] = r;
            line[3 * x + 1] = g;
            line[3 * x + 2] = b;
        }
    }
    return image;
}

} // namespace

// The camera's live picture over the browser: a label the newest frame is copied into
// while it is visible. Its height follows the frames' proportion, kept centred. Frames are
// asked for one at a time and arrive later, so a camera slow to answer never holds the
// window; one that never answers is asked again after a while.
class DeviceJobs::Overlay final : public LiveOverlay {
public:
    using FrameSource = std::function<void(std::function<void(const QImage &)> deliver)>;

    Overlay(QWidget &window, int intervalMs, FrameSource frame, std::function<void(bool)> liveView = {})
        : m_window(window),
          m_label(new QLabel(&window)),
          m_timer(new QTimer(m_label)),
          m_intervalMs(intervalMs),
          m_frame(std::move(frame)),
          m_liveView(std::move(liveView))
    {
        m_label->setObjectName("cap_");
        m_label->setScaledContents(true);
        m_label->setStyleSheet("background: black;");
        m_label->hide();
        QObject::connect(m_timer, &QTimer::timeout, m_label, [this] { askForFrame(); });
    }
    int windowWidth() const override { return m_window.width(); }
    int windowHeight() const override { return m_window.height(); }
    bool isVisible() const override { return m_label->isVisible(); }
    void setGeometry(const OverlayGeometry &g) override { m_label->setGeometry(g.left, g.top, g.width, g.height); }
    void setVisible(bool visible) override
    {
        if (m_liveView)
            m_liveView(visible);
        m_label->setVisible(visible);
        if (visible)
            m_timer->start(m_intervalMs);
        else
            m_timer->stop();
    }
    void raise() override { m_label->raise(); }

private:
    static constexpr qint64 kGiveUpMs = 2000;

    void askForFrame()
    {
        if (m_asked.isValid() && m_asked.elapsed() < kGiveUpMs)
            return;
        m_asked.start();
        const unsigned request = ++m_request;
        m_frame([this, request, alive = std::weak_ptr<int>(m_alive)](const QImage &frame) {
            if (!alive.lock() || request != m_request)
                return;
            m_asked.invalidate();
            showFrame(frame);
        });
    }
    void showFrame(const QImage &frame)
    {
        if (frame.isNull() || !m_label->isVisible())
            return;
        const int height = m_label->width() * frame.height() / std::max(1, frame.width());
        if (height != m_label->height())
            m_label->setGeometry(m_label->x(), m_label->y() + (m_label->height() - height) / 2, m_label->width(),
                                 height);
        m_label->setPixmap(QPixmap::fromImage(frame));
        appendToTraceFile("live frame"); // bench/budgets.sh counts the frames reaching the window
    }

    QWidget &m_window;
    QLabel *m_label;
    QTimer *m_timer;
    int m_intervalMs;
    FrameSource m_frame;
    std::function<void(bool)> m_liveView;
    QElapsedTimer m_asked; // since the frame on its way was asked for; invalid: none is
    unsigned m_request = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // a frame arriving later finds it gone
};

DeviceJobs::DeviceJobs(QWidget &window, Processes &processes, std::function<void(int)> statusCode,
                       std::function<void(const std::string &)> trace)
    : m_window(window),
      m_statusCode(std::move(statusCode)),
      m_trace(std::move(trace)),
      m_printing(std::make_unique<BoothPrinting>(makeConfiguredPrinters(), processes))
{
    m_send = std::make_unique<SendEffect>(
        [this](const SendRequest &request, std::optional<int> code) {
            if (!code.value_or(0))
                showGalleryLink(request);
            const auto done = m_sendsDone.find(request.id);
            if (done == m_sendsDone.end())
                return;
            const auto finished = std::move(done->second);
            m_sendsDone.erase(done);
            finished(code);
        },
        m_trace);
    startSharingServices();
}

DeviceJobs::~DeviceJobs() = default;

// The outbox sends in the background what found no network; the download server hands
// the photo to the guest's phone on the local network (when switched on).
void DeviceJobs::startSharingServices()
{
    const sharing::OutboxSettings outbox = sharing::OutboxSettings::read();
    if (outbox.enabled) {
        m_send->setOutbox(outbox);
        auto *worker = new sharing::OutboxWorker(sharing::Outbox::installed(), outbox, outbox.passInterval(), this);
        connect(worker, &sharing::OutboxWorker::passed, this, [this](const sharing::PassResult &result) {
            if (m_trace)
                for (const std::string &line : result.lines)
                    m_trace(line);
        });
        worker->start();
    }
    const sharing::DownloadSettings download = sharing::DownloadSettings::read();
    if (!download.enabled)
        return;
    try {
        m_download = std::make_unique<sharing::DownloadServer>(download);
        sharing::setDownloadServerState("on " + m_download->base());
        AddLog("download: listening on " + m_download->base(), true);
    } catch (const std::exception &e) {
        sharing::setDownloadServerState(std::string("fault: ") + e.what());
        AddLog(std::string("download: ") + e.what(), true);
    }
}

bool DeviceJobs::findDefaultPrinter()
{
    m_printing->setTrace(m_trace);
    // The print limit is the flow's own start-up check.
    return !m_printing->start().noDefaultPrinter;
}

int DeviceJobs::initCamera(bool canon)
{
    CaptureSettings settings = readCaptureSettings();
    settings.canon = canon;
    m_capture = new BoothCapture(settings, this);
    if (!canon) {
        m_webCamera = new TVideoCapture(TVideoCapture::Build::Booth, this);
        m_overlay = std::make_unique<Overlay>(m_window, 40, [camera = m_webCamera](const auto &deliver) {
            const TCapturedBitmap frame = camera->LastFrame();
            deliver(frame.empty() ? QImage() : toImage(frame));
        });
        m_capture->setWebCamera(m_webCamera);
    } else {
        // The Canon's own live view while the guest poses (each frame is fetched from the
        // camera, so fewer a second); it is switched off before every shot by the capture.
        m_overlay = std::make_unique<Overlay>(
            m_window, 100,
            [this](std::function<void(const QImage &)> deliver) {
                if (m_capture->canon())
                    m_capture->canon()->grabLiveFrame(std::move(deliver));
                else
                    deliver(QImage());
            },
            [this](bool on) {
                if (m_capture->canon())
                    m_capture->canon()->setLiveView(on);
            });
    }
    m_capture->setOverlay(m_overlay.get());
    if (canon) // one driver for the whole run
        m_capture->setCanon(makeCanonShotCamera(settings.keepAwake));
    m_capture->onTrace = m_trace;
    m_capture->onShotFinished = [this](const ShotOutcome &outcome) {
        if (auto done = std::exchange(m_shotDone, nullptr))
            done(ShotResult{outcome.path, outcome.statusCode});
    };
    // A fault found at start-up is returned; later ones go straight to the booth.
    m_capture->onStatusCode = [this](int code) {
        if (m_captureFault >= 0)
            m_captureFault = code;
        else
            m_statusCode(code);
    };
    m_capture->start();
    const int fault = m_captureFault;
    m_captureFault = -1;
    return fault;
}

void DeviceJobs::takePhoto(const ShotRequest &request, std::function<void(ShotResult)> done)
{
    const int photoNumber = request.photoNumber;
    m_shotDone = [this, frame = request.selectedFrame, photoNumber, done = std::move(done)](ShotResult result) {
        if (!result.statusCode && !result.path.empty())
            prefetchPreview(frame, photoNumber, result.path);
        done(std::move(result));
    };
    m_capture->takePhoto(photoNumber);
}

void DeviceJobs::prefetchPreview(const std::string &frame, int photoNumber, const std::string &shot)
{
    // The shot is decoded while the guest poses for the next one, so the finished preview
    // waits only for the last shot's decoding; once, at the larger of the scales that the
    // "TakePhoto" page's look at it and the preview need (the page's asked for first).
    try {
        prefetchShotPreview(shot, shotPreviewFit(m_window.size()));
        std::vector<std::string> shots(static_cast<size_t>(std::max(photoNumber, 1)));
        shots.back() = shot;
        imaging::prefetchComposition(
            imaging::makeComposeRequest(frame, std::move(shots), true, false, std::string(), false, screenSize()));
    } catch (const std::exception &e) {
        AddLog(std::string("Compose: ") + e.what(), true);
    }
}

imaging::Size DeviceJobs::screenSize() const
{
    const QSize size = m_window.size();
    return size.isEmpty() ? imaging::kReferenceScreen : imaging::Size{size.width(), size.height()};
}

void DeviceJobs::showLivePreview(bool visible)
{
    if (m_capture)
        m_capture->ShowLiveOverlay(visible);
}

void DeviceJobs::compose(const ComposeRequest &request, std::function<void(bool)> done)
{
    const bool share = request.kind == ComposeKind::Share;
    imaging::ComposeRequest job = imaging::makeComposeRequest(request.selectedFrame, request.shots, true, share,
                                                              request.printFile, !share, screenSize());
    job.greyscale = request.greyscale;
    runOffThread<bool>(
        this, "Compose", [job] { return imaging::Compose(job).composed; }, false, std::move(done));
}

// The stickers go on the photo on a worker thread (a big shot takes a while); the flow
// hears of it by done.
void DeviceJobs::applyEdits(const EditRequest &request, std::function<void(bool ok)> done)
{
    runOffThread<EditOutcome>(
        this, "addgadget",
        [request] {
            EditOutcome outcome;
            imaging::ApplyGadgets(request.photo, request.categories, request.stickers,
                                  [&outcome](const std::string &line) { outcome.trace.push_back(line); });
            outcome.ok = true;
            return outcome;
        },
        EditOutcome{},
        [this, done = std::move(done)](const EditOutcome &outcome) {
            if (m_trace)
                for (const std::string &line : outcome.trace)
                    m_trace(line);
            done(outcome.ok);
        });
}

void DeviceJobs::startPrint(const PrintRequest &request, std::function<void(PrintResult)> done)
{
    imaging::PrintJob job;
    job.thumbnail = request.selectedFrame;
    for (size_t i = 0; i < job.photos.size() && i < request.photos.size(); ++i)
        job.photos[i] = request.photos[i];
    job.copies = request.copies;
    job.printFile = request.printFile;
    job.greyscale = request.greyscale;
    const std::string file = request.printFile;
    m_printing->print(job, false, [this, done, id = request.id, file](const BoothPrintOutcome &outcome) {
        if (m_trace)
            m_trace("print done " + std::to_string(outcome.statusCode.value_or(-1)));
        offerDownloadOnThankYou(m_download.get(), PageDataWriter::scriptFolder(), file);
        done(PrintResult{outcome.statusCode, outcome.printerStateWords, id, outcome.prints,
                         outcome.reprintQueued ? reprintNotice() : std::string()});
    });
}

void DeviceJobs::startSend(const SendRequest &request, std::function<void(std::optional<int>)> done)
{
    m_sendsDone[request.id] = std::move(done);
    m_send->start(request);
}

// A send that built a gallery link hands it, with its QR code, to the send page still
// showing, so the guest can open the photo on a phone; without one, the booth's own
// download address does. A send that waits in the outbox says so on the page.
void DeviceJobs::showGalleryLink(const SendRequest &request)
{
    std::string link = m_send->linkOfLastSend();
    const bool queued = m_send->lastSendQueued();
    const bool local = link.empty() && m_download && !request.printFile.empty();
    if (local) {
        link = m_download->publish({request.printFile}, clock().now());
        offerDownloadOnThankYou(m_download.get(), PageDataWriter::scriptFolder(), request.printFile);
    }
    const SendChannel channel = request.channel;
    if (link.empty() && !queued)
        return;
    const int page = channel == SendChannel::Email ? SendEmail
                     : channel == SendChannel::Sms ? SendSms
                     : channel == SendChannel::Www ? SendWww
                                                   : SendFacebook;
    try {
        const std::string notice = queued ? getlangtext(kBoothLanguage, "kvmessageoutbox",
                                                        "Zdjęcie wyślemy, gdy tylko fotobudka będzie online")
                                          : std::string();
        writeGalleryLinkScript(PageDataWriter::scriptFolder(), pageName(page), link, notice);
        if (m_trace) // the download address carries the visit's token: not for the memo
            m_trace(local ? std::string("download link on the send page") : "gallery link " + link);
    } catch (const std::exception &e) {
        AddLog(std::string("gallery link: ") + e.what(), true);
    }
}

void DeviceJobs::printerReady()
{
    m_printing->printerReady();
}

void DeviceJobs::shutdown()
{
    if (m_capture)
        m_capture->shutDown();
}

} // namespace velano::booth
