// A composed page against the same page built by ImageMagick from the same inputs: a
// mistake in geometry, scaling or colour order shows as a low PSNR.
#include "codecs.h"

#include "support/run.h"
#include "support/temp_home.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <filesystem>

namespace velano::imaging {
namespace {
namespace fs = std::filesystem;

// Reads b with a's rows and row length, so both pictures must have the same size and channel
// count.
double psnr(const Image &a, const Image &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (size_t i = 0; i < a.rowBytes(); ++i) {
            const double d = a.row(y)[i] - b.row(y)[i];
            sum += d * d;
        }
    const double mse = sum / (static_cast<double>(a.height()) * a.rowBytes());
    // Identical pictures give a mean squared error of 0, reported as 99 dB instead of dividing by
    // zero.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(ReferencePage, ComposedPageMatchesImageMagick)
{
    // The reference is built with ImageMagick's convert, so the test is skipped where that program
    // is absent.
    if (!fs::exists("/usr/bin/convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    velano::testing::TempHome home;
    // One unturned slot of 600 x 900 pixels at (125, 118) and a frame overlay.
    home.write("config.ini", "[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nname=frame.png\r\nW=152\r\nH=102\r\n"
                             "X1=10,6\r\nY1=10\r\nW1=50,8\r\nH1=76,2\r\n");
    const std::string shot = home.file("tmp/shot1.jpg").string();
    fs::create_directories(home.file("tmp"));
    fs::create_directories(home.file("FRAMES"));
    writeJpeg(test::gradient(3000, 2000), shot);
    Image frame = Image::rgba(898, 602);
    frame.fill(0, 0, 0, 0);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            uint8_t *p = frame.pixel(x, y);
            if (x > 700) { // a half-transparent warm band on the right
                p[0] = 230;
                p[1] = 120;
                p[2] = 20;
                p[3] = 128;
            }
        }
    writePng(frame, home.file("FRAMES/frame.png").string());

    const std::string out = home.file("out.jpg").string();
    const auto composed = velano::testing::runTool(
        {"compose", "--pattern", home.file("FRAMES/thumb/img1.jpg").string(), "--shot", shot, "--out", out});
    ASSERT_EQ(composed.status, 0) << composed.err;
    // The 152 x 102 mm page at 300 dpi truncates to 1795 x 1204. In the slot, X1 = 10.6 mm rounds
    // to 125 px, Y1 = 10 mm to 118, and 50.8 x 76.2 mm to 600 x 900.
    EXPECT_EQ(composed.out, "1795x1204\n");

    const std::string reference = home.file("reference.png").string();
    // Same recipe as the composed page: a white page, then the shot cover-scaled with Lanczos
    // (600x900^ turns 3000 x 2000 into 1350 x 900) and centre-cropped to 600 x 900 at +125+118.
    // Then the frame is stretched to the whole page, ignoring its aspect because of the !, and
    // laid over it.
    const auto magick = velano::testing::run({"convert",   "-size",
                                              "1795x1204", "xc:white",
                                              "(",         shot,
                                              "-filter",   "Lanczos",
                                              "-resize",   "600x900^",
                                              "-gravity",  "center",
                                              "-extent",   "600x900",
                                              ")",         "-gravity",
                                              "northwest", "-geometry",
                                              "+125+118",  "-composite",
                                              "(",         home.file("FRAMES/frame.png").string(),
                                              "-filter",   "Lanczos",
                                              "-resize",   "1795x1204!",
                                              ")",         "-composite",
                                              "-depth",    "8",
                                              "-type",     "TrueColor",
                                              reference});
    ASSERT_EQ(magick.status, 0) << magick.err;

    const Image ours = readJpeg(out);
    // The PNG reference is reduced to RGB so its row layout matches the decoded JPEG for the byte
    // comparison.
    const Image theirs = toRgb(readPng(reference));
    ASSERT_EQ(ours.width(), theirs.width());
    ASSERT_EQ(ours.height(), theirs.height());
    const double value = psnr(ours, theirs);
    RecordProperty("psnr", std::to_string(value));
    std::cout << "PSNR against ImageMagick: " << value << " dB\n";
    // 35 dB leaves room for JPEG loss and small resampling differences between the two pipelines.
    EXPECT_GT(value, 35.0);
}

} // namespace
} // namespace velano::imaging
