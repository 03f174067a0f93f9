// The booth's idle printer watch against private print peers: a CUPS queue that is the
// default printer, in front of an IPP photo printer. The booth window is real, its device
// work faked; the printer layers are the real CUPS ones.
#include "booth_window.h"
#include "fault_panel.h"

#include "codecs.h"
#include "fake_jobs.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_shell.h"
#include "image.h"
#include "page_table.h"
#include "platform/cups_peers.h"
#include "print_queues.h"
#include "printers.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velano {
namespace {
namespace fs = std::filesystem;
using testing::PeerFolder;
using testing::PrivateCupsd;
using testing::PrivateDbus;
using testing::TestPhotoPrinter;

class BoothPrinterWatchTest : public ::testing::Test {
protected:
    BoothPrinterWatchTest()
        : printer(std::make_unique<TestPhotoPrinter>(dbus, folder.path() / "printer1")), cupsd(folder.path() / "cups")
    {
        unsetenv("VELANO_VIRTUAL_PRINTER");
        cupsd.addQueue("photo", printer->uri(), true);
        for (int i = 1; i <= booth::kPageCount; ++i)
            home.write("patterns/" + booth::pageName(i) + ".html", "<html><body></body></html>");
        home.write("patterns/js/config.js", "var config = {};\r\n");
        fs::create_directories(home.file("FRAMES"));
        imaging::writePng(imaging::Image::rgba(60, 40), home.file("FRAMES/frame.png").string());
        home.write("config.ini", "[options]\r\nStayOnTop=0\r\nlicznik=100\r\nprinter_watch_seconds=1\r\n"
                                 "[FRAMES]\r\ncount=1\r\n"
                                 "[FRAMES1]\r\nname=frame.png\r\nnamet= \r\nW=152\r\nH=102\r\nACTIVE=1\r\n"
                                 "X1=10\r\nY1=10\r\nW1=132\r\nH1=82\r\nR1=0\r\n");
    }

    booth::BoothWindow &start()
    {
        booth::BoothPlatform platform;
        platform.shell = std::make_unique<testing::FakeShell>();
        platform.audio = std::make_unique<testing::FakeAudio>();
        platform.power = std::make_unique<testing::FakePower>();
        platform.processes = std::make_unique<testing::FakeProcesses>();
        platform.serial = std::make_unique<testing::FakeSerialRing>();
        platform.printers = makeCupsPrinters();
        platform.printQueues = makePrintQueues();
        window = std::make_unique<booth::BoothWindow>(
            std::move(platform), [](booth::BoothWindow &) { return std::make_unique<testing::FakeJobs>(); });
        window->resize(800, 600);
        window->show();
        window->startUp();
        return *window;
    }

    template <typename Condition> bool waitUntil(Condition condition, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // One job straight to the IPP printer, whose print command raises reasons.
    void printerReports(const std::string &stateLines)
    {
        printer->setControl(stateLines);
        const size_t before = printer->jobs().size();
        std::vector<unsigned char> white(3 * 8 * 8, 255);
        const RgbRaster raster{8, 8, 24, white.data()};
        ASSERT_EQ(direct->PrintImage(raster, printer->uri(), "", 1, {}), kPrintOk);
        ASSERT_TRUE(printer->waitForJobs(before + 1));
    }

    void runEvents(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    bool queueStopped() { return queues->queue("photo").value_or(QueueState{}).stopped; }

    testing::TempHome home;
    PrivateDbus dbus;
    PeerFolder folder;
    std::unique_ptr<TestPhotoPrinter> printer;
    PrivateCupsd cupsd;
    std::unique_ptr<Printers> direct = makeCupsPrinters();
    std::unique_ptr<PrintQueues> queues = makePrintQueues();
    std::unique_ptr<booth::BoothWindow> window;
};

TEST_F(BoothPrinterWatchTest, EmptyTrayShowsBeforeAVisitAndAStoppedQueueIsResumedOnceRefilled)
{
    booth::BoothWindow &w = start();
    ASSERT_TRUE(waitUntil([&] { return w.flow().state().CurrentUrl.find("StartAnimation") != std::string::npos; }));
    EXPECT_EQ(w.flow().state().StatusCode, 0);

    // A warning alone keeps the booth open.
    printerReports("STATE: +toner-low\n");
    ASSERT_TRUE(waitUntil([&] { return direct->state(printer->uri()).status & printer_status::TonerLow; }));
    runEvents(3000); // a few watch rounds
    EXPECT_EQ(w.flow().state().StatusCode, 0);
    EXPECT_FALSE(w.statusPanel().isVisible()) << w.statusPanel().text().toStdString();

    // The tray runs empty: the fault panel covers the start page before any guest.
    printerReports("STATE: +media-empty\n");
    ASSERT_TRUE(waitUntil([&] { return w.flow().state().StatusCode == 4 && w.statusPanel().isVisible(); }));
    EXPECT_NE(w.statusPanel().text().toStdString().find("PRINTER_STATUS_PAPER_OUT"), std::string::npos);

    // The queue stopped itself meanwhile; it stays stopped while the tray is empty.
    cupsd.run({"cupsdisable", "photo"});
    ASSERT_TRUE(queueStopped());
    runEvents(3000);
    EXPECT_TRUE(queueStopped());
    EXPECT_EQ(w.flow().state().StatusCode, 4);

    // Paper loaded. The test printer keeps its empty tray until it is started again, so
    // the queue is pointed at a fresh one (the booth asks the queue's device each time):
    // the queue runs again, the panel goes and the start page is shown.
    printer = std::make_unique<TestPhotoPrinter>(dbus, folder.path() / "printer2");
    cupsd.run({"lpadmin", "-p", "photo", "-v", printer->uri()});
    ASSERT_TRUE(waitUntil([&] { return w.flow().state().StatusCode == 0 && !w.statusPanel().isVisible(); }));
    EXPECT_FALSE(queueStopped());
    EXPECT_NE(home.read("logs/" + fs::directory_iterator(home.file("logs"))->path().filename().string())
                  .find("Printer queue resumed: photo"),
              std::string::npos);
}

} // namespace
} // namespace velano
