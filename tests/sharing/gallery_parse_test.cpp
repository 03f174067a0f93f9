/*
 * Tests for the gallery upload helpers. The server's answer is cut down to the photo link between
 * "<link>" and "</link", and the public link is built from the gallery_server setting plus the
 * photo's file name. A local clock time becomes whole seconds, and the Facebook key is an MD5 hex
 * digest of a word, those seconds and a letter.
 */
#include "clock.h"
#include "gallery_upload.h"
#include "settings.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace velano::sharing {
namespace {

// With "<link>" present, everything up to and including it is dropped, and the closing marker
// stays for textBeforeLinkEnd. A three-character answer gives an empty string.
TEST(GalleryAnswer, CutsAfterTheOpeningMarker)
{
    EXPECT_EQ(cutAfterLink("saved <link>http://g.example/galeriam/a.jpg</link>"),
              "http://g.example/galeriam/a.jpg</link>");
    // Without "<link>" the answer loses its first five characters.
    EXPECT_EQ(cutAfterLink("Error: no file"), ": no file");
    EXPECT_EQ(cutAfterLink("abc"), "");
}

// The closing marker is found even without its ">". With no marker at all, the link is empty.
TEST(GalleryAnswer, LinkIsTheTextBeforeTheClosingMarkerWithoutItsBracket)
{
    EXPECT_EQ(textBeforeLinkEnd("http://g.example/x.jpg</link>"), "http://g.example/x.jpg");
    EXPECT_EQ(textBeforeLinkEnd("http://g.example/x.jpg</link"), "http://g.example/x.jpg");
    EXPECT_TRUE(hasLinkEnd("x</link"));
    EXPECT_FALSE(hasLinkEnd("http://g.example/x.jpg"));
    EXPECT_EQ(textBeforeLinkEnd("http://g.example/x.jpg"), "");
}

// Reading an unset gallery_server writes its default back, which the second check sees. A trailing
// slash in the setting does not double, and only the file name of the path is kept.
TEST(GalleryLink, FollowsTheGalleryServerSetting)
{
    testing::TempHome home;
    EXPECT_EQ(galleryLink("/booth/arc/Img20261213140000_print.jpg"),
              "http://gallery.velano-booth.example/galeriam/Img20261213140000_print.jpg");
    EXPECT_EQ(getfieldbyini("gallery_server", "x"), "http://gallery.velano-booth.example");
    setfieldbyini("gallery_server", "http://127.0.0.1:8080/", false);
    EXPECT_EQ(galleryLink("a/b.jpg"), "http://127.0.0.1:8080/galeriam/b.jpg");
}

// 2024-01-01 12:00:00 local gives 1704110400, the count that reading would have in UTC: 1704067200
// for midnight plus 43200. So the time zone does not shift the result.
TEST(DateTimeField, CountsSecondsOfTheLocalClock)
{
    EXPECT_EQ(dateTimeSeconds(fromLocal({1970, 1, 1, 0, 0, 1})), 1);
    EXPECT_EQ(dateTimeSeconds(fromLocal({2024, 1, 1, 12, 0, 0})), 1704110400);
    // Half a second or more rounds up.
    EXPECT_EQ(dateTimeSeconds(fromLocal({1970, 1, 1, 0, 0, 1}) + std::chrono::milliseconds(500)), 2);
}

// md5Hex is first checked against the well-known digest of "abc". The key is then the digest of
// "lustr", "1" and "q" joined in that order.
TEST(FacebookKey, IsTheMd5OfWordSecondsAndLetter)
{
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(facebookKey(1, "lustr", "q"), md5Hex("lustr1q"));
    EXPECT_EQ(facebookKey(1, "lustr", "q").size(), 32u);
}

} // namespace
} // namespace velano::sharing
