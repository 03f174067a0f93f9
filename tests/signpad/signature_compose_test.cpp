// What the pad writes is what the composition draws: a stroke signed on the pad shows
// on the composed page inside the pattern's signature area, scaled by area width / pad
// width, in the pad's ink.
#include "pad_app.h"

#include "pad_startup.h"
#include "pad_window.h"

#include "codecs.h"
#include "compose.h"
#include "fakes/fake_shell.h"
#include "paths.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTest>
#include <QTouchEvent>

using namespace velano;
using velano::testing::FakeShell;
using velano::testing::TempHome;

namespace {

// A 152 x 102 mm page with one photo slot at the right and a 50 x 33 mm signature area
// 10 mm from the left and 20 mm from the top, signed in pure green.
const char *kConfig = "[FRAMES]\r\ncount=1\r\n"
                      "[FRAMES1]\r\nW=152\r\nH=102\r\nX1=90\r\nY1=10\r\nW1=50\r\nH1=40\r\n"
                      "write_fotoo=1\r\nPPX=10\r\nPPLY=20\r\nPPW=50\r\nPPH=33\r\ncolorpen=65280\r\nsizepenP=0,01\r\n";

void touch(QWidget &area, QEvent::Type type, QEventPoint::State state, QPoint at)
{
    static QPointingDevice *device = QTest::createTouchDevice();
    QList<QEventPoint> points{QEventPoint(1, state, QPointF(at), area.mapToGlobal(QPointF(at)))};
    QTouchEvent event(type, device, Qt::NoModifier, points);
    QCoreApplication::sendEvent(&area, &event);
}

bool isInk(const imaging::Image &page, int x, int y)
{
    const uint8_t *p = page.pixel(x, y);
    return p[0] == 0 && p[1] == 250 && p[2] == 0;
}

} // namespace

TEST(SignatureOnPage, PadStrokeAppearsScaledInTheSignatureArea)
{
    velano::testing::ensurePadApplication();
    TempHome home;
    home.write("config.ini", kConfig);

    FakeShell shell;
    auto pad = signpad::startPad(shell, {"img1.jpg"}, {1920, 1080});
    ASSERT_NE(pad, nullptr);
    pad->show();
    const int padWidth = pad->canvas()->image().width();
    // The stored geometry of a first start on 1920 x 1080: 1427 x 942 for a 50 x 33 area.
    ASSERT_EQ(padWidth, 1427);
    touch(*pad->area(), QEvent::TouchBegin, QEventPoint::Pressed, {100, 200});
    touch(*pad->area(), QEvent::TouchUpdate, QEventPoint::Updated, {800, 200});
    touch(*pad->area(), QEvent::TouchEnd, QEventPoint::Released, {800, 200});
    ASSERT_TRUE(pad->close());
    ASSERT_TRUE(std::filesystem::exists(home.file("tmp/podpis.dat")));

    imaging::Image shot = imaging::Image::rgb(60, 40);
    shot.fill(128, 128, 128);
    const std::string shotPath = home.file("tmp/shot1.jpg").string();
    imaging::writeJpeg(shot, shotPath);

    const std::string thumbnail = programFolder() + "FRAMES/thumb/img1.jpg";
    const imaging::ComposeResult result =
        imaging::Compose(imaging::makeComposeRequest(thumbnail, {shotPath}, false, false, "", false));
    ASSERT_TRUE(result.composed);
    const imaging::Image &page = result.page;
    ASSERT_EQ(page.width(), 1795); // 152 mm at 300 dots per inch

    // Area: left Trunc(10 x 300 / 25.4) = 118, top 236, width 590; scale 590 / 1427.
    const double s = 590.0 / padWidth;
    const int left = 118, top = 236;
    const int y = top + int(200 * s);   // 82 below the area's top
    const int x0 = left + int(100 * s); // 41
    const int x1 = left + int(800 * s); // 330
    EXPECT_TRUE(isInk(page, (x0 + x1) / 2, y));
    EXPECT_TRUE(isInk(page, x0 + 5, y));
    EXPECT_TRUE(isInk(page, x1 - 5, y));
    EXPECT_FALSE(isInk(page, x1 + 20, y)); // the stroke ends where the pad's ended
    EXPECT_FALSE(isInk(page, x0 - 20, y));
    EXPECT_FALSE(isInk(page, (x0 + x1) / 2, y + 20)); // pen width Trunc(590 x 0,01) = 5
    EXPECT_FALSE(isInk(page, (x0 + x1) / 2, y - 20));
}
