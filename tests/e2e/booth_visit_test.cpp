// A whole default visit in the real booth window: the demo pages in the embedded
// browser, the simulated Canon camera, composition, the print helper and the virtual
// printer. The test acts only where a guest would: it touches the start page and picks
// the pattern; the pages and the booth do the rest.
#include "booth_window.h"
#include "fault_panel.h"

#include "browser.h"
#include "close_request.h"
#include "signpad_client.h"
#include "codecs.h"
#include "device_jobs.h"
#include "download_server.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_shell.h"
#include "image.h"
#include "settings.h"
#include "support/temp_home.h"
#include "support/web_camera_setup.h"
#include "video_capture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QLabel>
#include <QSize>
#include <QPlainTextEdit>
#include <QPixmap>

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

namespace velano {
namespace {
namespace fs = std::filesystem;

// The longest time the booth held its event loop: a timer due every 10 ms that comes
// late shows a handler (or a wait inside one) that kept the UI thread meanwhile. The
// time the thread stood ready while other programs had the processors (a loaded test
// machine) is the machine's, not the booth's, and is taken off.
class EventLoopWatchdog {
public:
    explicit EventLoopWatchdog(std::function<std::string()> where) : m_where(std::move(where))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_lastQueued = queuedNs();
        m_timer.start(kIntervalMs);
    }
    // The worst stall so far beyond the timer's own interval, and where the booth was then.
    qint64 worstStallMs() const { return m_worst; }
    const std::string &worstPlace() const { return m_place; }

private:
    static constexpr int kIntervalMs = 10;

    // Nanoseconds this (the UI) thread has waited for a processor while ready to run.
    static long long queuedNs()
    {
        std::ifstream in("/proc/thread-self/schedstat");
        long long onCpu = 0, queued = 0;
        in >> onCpu >> queued;
        return queued;
    }
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const long long queued = queuedNs();
        const qint64 stall = now - m_last - kIntervalMs - (queued - m_lastQueued) / 1000000;
        m_last = now;
        m_lastQueued = queued;
        if (stall > m_worst) {
            m_worst = stall;
            m_place = m_where();
        }
    }

    std::function<std::string()> m_where;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    long long m_lastQueued = 0;
    qint64 m_worst = 0;
    std::string m_place;
};

class BoothVisitTest : public ::testing::Test {
protected:
    BoothVisitTest()
    {
        fs::copy(fs::path(VELANO_BINARY_DIR) / "data/stage", home.home(), fs::copy_options::recursive);
        fs::copy_file(fs::path(VELANO_BINARY_DIR) / "printhelper/kvDoIt", home.file("kvDoIt"));
        // One landscape pattern with one slot and a frame whose middle is open.
        imaging::Image frame = imaging::Image::rgba(431, 289);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                uint8_t *p = frame.pixel(x, y);
                const bool border = x < 20 || y < 20 || x >= frame.width() - 20 || y >= frame.height() - 20;
                p[0] = 200, p[1] = 30, p[2] = 90, p[3] = border ? 255 : 0;
            }
        fs::create_directories(home.file("FRAMES"));
        imaging::writePng(frame, home.file("FRAMES/frame.png").string());
        home.write(
            "config.ini",
            "[options]\r\nStayOnTop=0\r\nlicznik=100\r\ncanon=1\r\ndelay_odlicz=1\r\ntime_ustaw=1\r\nwyb_color=0\r\n"
            "TimePrepare=1\r\nczas_picture=5\r\nprint_exe=1\r\n"
            "[FRAMES]\r\ncount=1\r\n"
            "[FRAMES1]\r\nname=frame.png\r\nnamet= \r\nW=152\r\nH=102\r\ncut_width=0\r\nACTIVE=1\r\n"
            "X1=10\r\nY1=10\r\nW1=132\r\nH1=82\r\nR1=0\r\n");
        sheets = home.root() / "sheets";
        fs::create_directories(sheets);
        setenv("VELANO_VIRTUAL_PRINTER", sheets.c_str(), 1);
        setenv("VELANO_CAMERA", "simulator", 1);
        setenv("VELANO_CAMERA_SIM", "size=1200x800", 1);
    }
    ~BoothVisitTest() override
    {
        window.reset();
        unsetenv("VELANO_VIRTUAL_PRINTER");
        unsetenv("VELANO_CAMERA");
        unsetenv("VELANO_CAMERA_SIM");
        unsetenv("VELANO_VIDEO_TEST");
    }

    // The configuration with extra options lines (CR LF each) and pattern keys.
    void configure(const std::string &options, const std::string &patternKeys)
    {
        home.write(
            "config.ini",
            "[options]\r\nStayOnTop=0\r\nlicznik=100\r\ncanon=1\r\ndelay_odlicz=1\r\ntime_ustaw=1\r\nwyb_color=0\r\n"
            "TimePrepare=1\r\nczas_picture=5\r\nprint_exe=1\r\n" +
                options +
                "[FRAMES]\r\ncount=1\r\n"
                "[FRAMES1]\r\nname=frame.png\r\nnamet= \r\nW=152\r\nH=102\r\ncut_width=0\r\nACTIVE=1\r\n"
                "X1=10\r\nY1=10\r\nW1=132\r\nH1=82\r\nR1=0\r\n" +
                patternKeys);
    }

    booth::BoothWindow &start(QSize size = QSize(1280, 800))
    {
        booth::BoothPlatform platform;
        platform.shell = std::make_unique<testing::FakeShell>();
        platform.audio = std::make_unique<testing::FakeAudio>();
        platform.power = std::make_unique<testing::FakePower>();
        platform.processes = std::make_unique<testing::FakeProcesses>();
        platform.serial = std::make_unique<testing::FakeSerialRing>();
        window = std::make_unique<booth::BoothWindow>(std::move(platform), [](booth::BoothWindow &w) {
            return std::make_unique<booth::DeviceJobs>(
                w, w.processes(), [&w](int code) { w.flow().setStatusCode(code); },
                [&w](const std::string &line) { w.trace(line); });
        });
        window->resize(size);
        window->show();
        window->startUp();
        return *window;
    }

    template <typename Condition> bool waitUntil(Condition condition, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // What a page sends when the guest touches it.
    void guest(booth::BoothWindow &w, const std::string &page, const std::string &action)
    {
        w.browser().navigate(home.file("patterns/" + page + ".html").string() + "#" + page + "-" + action);
    }

    // The trace memo, for failure messages.
    std::string trace(booth::BoothWindow &w) const
    {
        auto *memo = w.findChild<QPlainTextEdit *>("Memo1");
        std::string text = memo ? memo->toPlainText().toStdString() : std::string();
        if (fs::exists(home.file("logs")))
            for (const auto &entry : fs::directory_iterator(home.file("logs")))
                text += "\n--- log\n" + home.read("logs/" + entry.path().filename().string());
        return text;
    }

    // The page the booth has shown last.
    static bool showing(booth::BoothWindow &w, const std::string &page)
    {
        return w.flow().state().CurrentUrl.find("/" + page + ".html") != std::string::npos;
    }

    bool sheetPrinted() const { return !fs::is_empty(sheets); }

    // The guest starts a visit and picks the pattern; true once the count-down shows.
    bool poseForTheFirstShot(booth::BoothWindow &w)
    {
        if (!waitUntil([&] { return showing(w, "StartAnimation"); }, 30000))
            return false;
        guest(w, "StartAnimation", "GoToNextPage");
        if (!waitUntil([&] { return showing(w, "SelectPattern"); }, 20000))
            return false;
        guest(w, "SelectPattern", "SelectedPattern-patt0");
        return waitUntil([&] { return showing(w, "CountDown"); }, 30000);
    }

    // The live overlay goes when the shot is taken.
    bool overlayGoesWithTheShot(booth::BoothWindow &w, QLabel &overlay)
    {
        return waitUntil([&] { return showing(w, "TakePhoto"); }, 20000) &&
               waitUntil([&] { return !overlay.isVisible(); }, 5000);
    }

    // Distinct pictures shown in the live overlay within a few seconds (at most three);
    // the last one into lastFrame.
    std::set<qint64> overlayFrames(QLabel &overlay, QImage &lastFrame)
    {
        std::set<qint64> frames;
        waitUntil(
            [&] {
                if (overlay.isVisible() && !overlay.pixmap().isNull()) {
                    frames.insert(overlay.pixmap().cacheKey());
                    lastFrame = overlay.pixmap().toImage();
                }
                return frames.size() >= 3;
            },
            8000);
        return frames;
    }

    testing::TempHome home;
    fs::path sheets;
    std::unique_ptr<booth::BoothWindow> window;
};

TEST_F(BoothVisitTest, DefaultVisitFromStartToThankYouPrintsOneSheet)
{
    booth::BoothWindow &w = start();
    ASSERT_TRUE(waitUntil([&] { return showing(w, "StartAnimation"); }, 30000))
        << "page " << w.flow().state().CurrentUrl << ", status " << w.flow().state().StatusCode << " "
        << w.statusPanel().text().toStdString() << "\n"
        << trace(w);

    guest(w, "StartAnimation", "GoToNextPage");
    ASSERT_TRUE(waitUntil([&] { return showing(w, "SelectPattern"); }, 20000));
    EXPECT_TRUE(fs::exists(home.file("patterns/tmp/SelectPattern-data.js")));
    // The pattern's thumbnail was drawn for the size the page shows it at on this window.
    const imaging::JpegInfo thumbnail = imaging::readJpegInfo(home.file("FRAMES/thumb/img1.jpg").string());
    EXPECT_EQ(thumbnail.height, booth::patternThumbnailBox({w.width(), w.height()}).height) << thumbnail.width;
    guest(w, "SelectPattern", "SelectedPattern-patt0");

    ASSERT_TRUE(waitUntil([&] { return sheetPrinted(); }, 120000)) << w.flow().state().CurrentUrl << "\n" << trace(w);
    ASSERT_TRUE(waitUntil([&] { return showing(w, "ThankYou"); }, 90000)) << w.flow().state().CurrentUrl << "\n"
                                                                          << trace(w);
    EXPECT_EQ(w.flow().state().StatusCode, 0) << w.statusPanel().text().toStdString();

    // The shot was stored and archived, the finished photo archived, the counters moved.
    bool shotArchived = false;
    for (const auto &entry : fs::directory_iterator(home.file("arc")))
        shotArchived = shotArchived || entry.path().filename().string().find("_1.jpg") != std::string::npos;
    EXPECT_TRUE(shotArchived);
    EXPECT_NE(home.read("config.ini").find("licznik=99"), std::string::npos);
}

TEST_F(BoothVisitTest, LiveViewFramesOfTheSimulatedCameraReachTheWindowWhilePosing)
{
    configure("showpodg=1\r\ndelay_odlicz=4\r\n", "");
    booth::BoothWindow &w = start();
    ASSERT_TRUE(poseForTheFirstShot(w)) << w.flow().state().CurrentUrl << "\n" << trace(w);

    // Distinct frames arrive in the overlay over the page while the guest poses.
    auto *overlay = w.findChild<QLabel *>("cap_");
    ASSERT_NE(overlay, nullptr);
    QImage frame;
    EXPECT_GE(overlayFrames(*overlay, frame).size(), 3u) << trace(w);
    EXPECT_GT(overlay->width(), w.width() / 2);
    const std::filesystem::path shots = std::filesystem::path(VELANO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    w.grab().save(QString::fromStdString((shots / "booth-live-view.png").string()));
    EXPECT_TRUE(overlayGoesWithTheShot(w, *overlay)) << w.flow().state().CurrentUrl << "\n" << trace(w);
}

TEST_F(BoothVisitTest, LiveViewFramesOfTheWebCameraReachTheWindowWhilePosing)
{
    // The web camera is GStreamer's test picture in the mode "config.dat" sets up.
    setenv("VELANO_VIDEO_TEST", "1", 1);
    configure("showpodg=1\r\ndelay_odlicz=4\r\n", "");
    setfieldbyini("canon", "0", false);
    testing::writeWebCameraSetUp(home.file("config.dat"), kTestCameraName);
    booth::BoothWindow &w = start();
    ASSERT_TRUE(poseForTheFirstShot(w)) << w.flow().state().CurrentUrl << "\n" << trace(w);

    // The camera's frames (its mode's size, the test picture's light first bar) keep
    // arriving in the overlay over the page while the guest poses.
    auto *overlay = w.findChild<QLabel *>("cap_");
    ASSERT_NE(overlay, nullptr);
    QImage frame;
    EXPECT_GE(overlayFrames(*overlay, frame).size(), 3u) << trace(w);
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_GT(qGray(frame.pixel(10, 10)), 120) << "the test picture's first bar is light";
    EXPECT_GT(overlay->width(), w.width() / 2);
    EXPECT_TRUE(overlayGoesWithTheShot(w, *overlay)) << w.flow().state().CurrentUrl << "\n" << trace(w);
}

TEST_F(BoothVisitTest, VisitWithASignatureOnA1920x1080ScreenFinishes)
{
    // The booth starts the pad from its own folder.
    fs::copy_file(fs::path(VELANO_BINARY_DIR) / "signpad/kvsign", home.file("kvsign"),
                  fs::copy_options::overwrite_existing);
    configure("", "write_fotoo=1\r\nPPW=50\r\nPPH=33\r\n");
    booth::BoothWindow &w = start(QSize(1920, 1080));
    ASSERT_TRUE(waitUntil([&] { return showing(w, "StartAnimation"); }, 30000)) << trace(w);
    guest(w, "StartAnimation", "GoToNextPage");
    ASSERT_TRUE(waitUntil([&] { return showing(w, "SelectPattern"); }, 20000));
    guest(w, "SelectPattern", "SelectedPattern-patt0");

    ASSERT_TRUE(waitUntil([&] { return showing(w, "SignFinishPhoto"); }, 60000)) << trace(w);
    // The guest touches "Gotowe" at once, while the pad may still be starting: the booth
    // waits for it to listen, it saves and closes, the visit goes on to the print.
    ASSERT_TRUE(waitUntil([&] { return signpad::isSignpadRunning(home.file("kvsign")); }, 30000)) << trace(w);
    guest(w, "SignFinishPhoto", "GoToNextPage");
    ASSERT_TRUE(waitUntil([&] { return sheetPrinted(); }, 120000)) << w.flow().state().CurrentUrl << "\n" << trace(w);
    ASSERT_TRUE(waitUntil([&] { return showing(w, "ThankYou"); }, 90000)) << trace(w);
    EXPECT_EQ(w.flow().state().StatusCode, 0) << w.statusPanel().text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !signpad::isSignpadRunning(home.file("kvsign")); }, 10000));
    // The pad answered the close request having saved the signature (a failed or
    // missing answer is traced as "kvsignt: ..."). Placed in the page's signing area, it
    // keeps no window fractions of its own.
    EXPECT_TRUE(fs::exists(home.file("tmp/podpis.dat")));
    EXPECT_EQ(trace(w).find("kvsignt:"), std::string::npos) << trace(w);
}

TEST_F(BoothVisitTest, WholeVisitWithStickersAndASignatureNeverHoldsTheEventLoop)
{
    fs::copy_file(fs::path(VELANO_BINARY_DIR) / "signpad/kvsign", home.file("kvsign"),
                  fs::copy_options::overwrite_existing);
    // The guest puts two of the demo stickers on the shot; a bigger shot makes the edit
    // take a while.
    setenv("VELANO_CAMERA_SIM", "size=3000x2000", 1);
    configure("EditPhoto=1\r\n", "write_fotoo=1\r\nPPW=50\r\nPPH=33\r\n");

    booth::BoothWindow &w = start(QSize(1920, 1080));
    ASSERT_TRUE(waitUntil([&] { return showing(w, "StartAnimation"); }, 30000)) << trace(w);
    // From the guest's first touch to the thank-you page, no handler holds the UI thread
    // longer than a tenth of a second.
    EventLoopWatchdog watchdog([&w] {
        auto *memo = w.findChild<QPlainTextEdit *>("Memo1");
        const QStringList lines = memo->toPlainText().split('\n');
        return w.flow().state().CurrentUrl + " after \"" + lines.last().toStdString() + "\"";
    });
    guest(w, "StartAnimation", "GoToNextPage");
    ASSERT_TRUE(waitUntil([&] { return showing(w, "SelectPattern"); }, 20000));
    guest(w, "SelectPattern", "SelectedPattern-patt0");

    ASSERT_TRUE(waitUntil([&] { return showing(w, "EditFinishPhoto"); }, 60000)) << trace(w);
    guest(w, "EditFinishPhoto", "GoToNextPage-0_korona.png_40_40_300_300_0|0_korona.png_900_500_600_600_30");
    ASSERT_TRUE(waitUntil([&] { return showing(w, "SignFinishPhoto"); }, 60000)) << trace(w);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(signpad::closeRequestSocketPath()); }, 30000)) << trace(w);
    guest(w, "SignFinishPhoto", "GoToNextPage");
    ASSERT_TRUE(waitUntil([&] { return sheetPrinted(); }, 120000)) << w.flow().state().CurrentUrl << "\n" << trace(w);
    ASSERT_TRUE(waitUntil([&] { return showing(w, "ThankYou"); }, 90000)) << trace(w);
    EXPECT_TRUE(waitUntil([&] { return !signpad::isSignpadRunning(home.file("kvsign")); }, 10000));

    EXPECT_EQ(w.flow().state().StatusCode, 0) << w.statusPanel().text().toStdString();
    // The stickers went on the shot and the signature was saved.
    EXPECT_NE(trace(w).find("korona.png"), std::string::npos) << trace(w);
    EXPECT_EQ(trace(w).find("Edit failed"), std::string::npos) << trace(w);
    EXPECT_EQ(trace(w).find("kvsignt:"), std::string::npos) << trace(w);
    // Kept in the XML report (--gtest_output=xml), so a passing run shows how close it came.
    RecordProperty("worst_stall_ms", static_cast<int>(watchdog.worstStallMs()));
    RecordProperty("worst_stall_at", watchdog.worstPlace());
    EXPECT_LE(watchdog.worstStallMs(), 100)
        << "the event loop stood still for " << watchdog.worstStallMs() << " ms on " << watchdog.worstPlace() << "\n"
        << trace(w);
}

// Phones and worse at the booth's download server while a guest makes a visit: 200
// clients (each from an address of its own) keep a connection each and ask again and
// again, mostly for tokens that do not exist. The server answers on its own threads; the
// booth's event loop never waits for it.
class DownloadFlood {
public:
    DownloadFlood(const std::string &base, int clients)
    {
        for (int i = 0; i < clients; ++i)
            m_threads.emplace_back([this, base, i] {
                run(base, "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250));
            });
    }
    ~DownloadFlood() { stop(); }
    void stop()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
    }
    int answered() const { return m_answered; }

private:
    static size_t drop(char *, size_t size, size_t count, void *) { return size * count; }
    void run(const std::string &base, const std::string &from)
    {
        CURL *h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_INTERFACE, ("host!" + from).c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &drop);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 5000L);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        std::mt19937 random(std::random_device{}());
        while (!m_stop) {
            std::string token;
            for (int i = 0; i < 32; ++i)
                token += "0123456789abcdef"[random() % 16];
            const std::string url = base + "/p/" + token + (random() % 2 ? "/1" : "");
            curl_easy_setopt(h, CURLOPT_URL, url.c_str());
            long status = 0;
            if (curl_easy_perform(h) == CURLE_OK && curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                status > 0)
                ++m_answered;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        curl_easy_cleanup(h);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_answered{0};
    std::vector<std::thread> m_threads;
};

TEST_F(BoothVisitTest, AVisitWhileTheDownloadServerIsFloodedNeverHoldsTheEventLoop)
{
    // The server on loopback, on a port of its choosing.
    configure("download_server=1\r\ndownload_address=127.0.0.1\r\ndownload_port=0\r\n", "");
    booth::BoothWindow &w = start();
    ASSERT_TRUE(waitUntil([&] { return showing(w, "StartAnimation"); }, 30000)) << trace(w);
    const std::string state = sharing::downloadServerState();
    ASSERT_EQ(state.rfind("on http://127.0.0.1:", 0), 0u) << state;

    EventLoopWatchdog watchdog([&w] {
        auto *memo = w.findChild<QPlainTextEdit *>("Memo1");
        const QStringList lines = memo->toPlainText().split('\n');
        return w.flow().state().CurrentUrl + " after \"" + lines.last().toStdString() + "\"";
    });
    DownloadFlood flood(state.substr(3), 200);
    guest(w, "StartAnimation", "GoToNextPage");
    ASSERT_TRUE(waitUntil([&] { return showing(w, "SelectPattern"); }, 20000));
    guest(w, "SelectPattern", "SelectedPattern-patt0");
    ASSERT_TRUE(waitUntil([&] { return sheetPrinted(); }, 120000)) << w.flow().state().CurrentUrl << "\n" << trace(w);
    ASSERT_TRUE(waitUntil([&] { return showing(w, "ThankYou"); }, 90000)) << trace(w);
    flood.stop();

    EXPECT_EQ(w.flow().state().StatusCode, 0) << w.statusPanel().text().toStdString();
    EXPECT_GT(flood.answered(), 1000) << "the flood never reached the server";
    // The printed photo is offered on the thank-you page by the server's address.
    const std::string link = home.read("patterns/tmp/ThankYou-link.js");
    EXPECT_NE(link.find("gallery.Link = \"" + state.substr(3) + "/p/"), std::string::npos) << link;
    EXPECT_TRUE(fs::exists(home.file("patterns/tmp/ThankYou-qr.png")));
    RecordProperty("worst_stall_ms", static_cast<int>(watchdog.worstStallMs()));
    RecordProperty("worst_stall_at", watchdog.worstPlace());
    RecordProperty("flood_answers", flood.answered());
    EXPECT_LE(watchdog.worstStallMs(), 100)
        << "the event loop stood still for " << watchdog.worstStallMs() << " ms on " << watchdog.worstPlace() << "\n"
        << trace(w);
}

} // namespace
} // namespace velano
