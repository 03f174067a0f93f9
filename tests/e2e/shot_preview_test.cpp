// The "TakePhoto" page's copy of the shot just taken: fitted to its box, turned as the
// camera's orientation tag says, and named by the page's script.
#include "shot_preview.h"

#include "codecs.h"
#include "support/temp_home.h"

#include <QImage>

#include <gtest/gtest.h>

namespace velano::booth {
namespace {
namespace fs = std::filesystem;

// The JPEG with an Exif block holding only the orientation tag (big-endian TIFF).
std::string withOrientation(const std::string &jpeg, int orientation)
{
    // The orientation value goes in as a single byte of the entry, so only tag values that fit in
    // one byte can be made here; the cases use 1, 6 and 8.
    const std::string tiff = std::string("MM\0*\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                             std::string("\x01\x12\0\x03\0\0\0\x01\0", 9) + static_cast<char>(orientation) +
                             std::string("\0\0", 2) + std::string("\0\0\0\0", 4);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two length bytes but not the marker, hence the extra 2.
    // It is then stored as a high byte and a low byte.
    const size_t length = body.size() + 2;
    const std::string app1 =
        std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + body;
    // The new segment goes right after the first two bytes, the start-of-image marker, so it is
    // the first segment a reader meets.
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

struct ShotCase {
    const char *name;
    int orientation; // 0: no tag
    int shownWidth, shownHeight;
};

class ShotPreview : public ::testing::TestWithParam<ShotCase> {
protected:
    testing::TempHome home;
};

TEST_P(ShotPreview, FitsTheBoxTheWayTheCameraWasHeld)
{
    const ShotCase &c = GetParam();
    imaging::Image picture = imaging::Image::rgb(800, 400);
    picture.fill(30, 140, 220);
    std::string jpeg = imaging::encodeJpeg(picture, 95);
    // Case 0 keeps the encoder's own bytes, so the untagged path runs without any Exif block added
    // by the test.
    if (c.orientation)
        jpeg = withOrientation(jpeg, c.orientation);
    home.write("tmp/shot.jpg", jpeg);
    const fs::path folder = home.file("patterns/tmp");

    const QSize box(300, 200);
    prefetchShotPreview(home.file("tmp/shot.jpg"), box);
    // The preview is written as shot2.jpg because the index passed is 2, and the script checked
    // below names it by the same number.
    ASSERT_TRUE(writeShotPreview(home.file("tmp/shot.jpg"), 2, box, folder));
    const QImage shown(QString::fromStdString((folder / "shot2.jpg").string()));
    EXPECT_EQ(shown.size(), QSize(c.shownWidth, c.shownHeight));
    // The middle pixel's blue must stay near the fill's 220. The slack covers the two JPEG
    // encodings the picture has passed through.
    EXPECT_NEAR(qBlue(shown.pixel(shown.width() / 2, shown.height() / 2)), 220, 12);
    // The script gives the picture as tmp/shot2.jpg, not the patterns/tmp folder it was written
    // to, and ends each line with CRLF.
    EXPECT_EQ(home.read("patterns/tmp/TakePhoto-shot.js"), "var shot = {};\r\nshot.File = \"tmp/shot2.jpg\";\r\n");

    clearShotPreview(folder);
    // Only the script's removal is checked here; shot2.jpg is not looked at.
    EXPECT_FALSE(fs::exists(folder / "TakePhoto-shot.js"));
}

// An 800 x 400 shot in a 300 x 200 box: upright, it fits by width at 0.375 and becomes 300 x 150.
// Tagged 6 or 8, it stands 400 x 800, fits by height at 0.25 and becomes 100 x 200.
INSTANTIATE_TEST_SUITE_P(Shots, ShotPreview,
                         ::testing::Values(ShotCase{"Untagged", 0, 300, 150}, ShotCase{"Upright", 1, 300, 150},
                                           ShotCase{"HeldSideways", 6, 100, 200},
                                           ShotCase{"HeldSidewaysTheOtherWay", 8, 100, 200}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ShotPreviewFailure, AnUnreadableShotWritesNothing)
{
    testing::TempHome home;
    home.write("tmp/shot.jpg", "\xFF\xD8 not a picture");
    const fs::path folder = home.file("patterns/tmp");
    // Content that starts like a JPEG but is not one, and a file that does not exist, both fail
    // without leaving a script behind.
    EXPECT_FALSE(writeShotPreview(home.file("tmp/shot.jpg"), 1, QSize(300, 300), folder));
    EXPECT_FALSE(writeShotPreview(home.file("tmp/none.jpg"), 1, QSize(300, 300), folder));
    EXPECT_FALSE(fs::exists(folder / "TakePhoto-shot.js"));
}

} // namespace
} // namespace velano::booth
