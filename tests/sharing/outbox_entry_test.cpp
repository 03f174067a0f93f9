/*
 * Tests of the outbox's stored form and bookkeeping, with no network involved. They check that an
 * entry survives the trip to text and back, that the retry wait doubles up to a cap, and that an
 * installed Outbox under a temporary home refuses ids it did not make. The Outbox tests also show
 * that photo paths are kept relative to the home where possible and that waiting sends are
 * summarized.
 */
#include "outbox.h"
#include "share_jobs.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace velano::sharing {
namespace {

TEST(OutboxEntry, TextRoundTripsAndKeepsEachValueOnOneLine)
{
    OutboxEntry e;
    e.id = "20261214064000-0a1b2c3d";
    e.channel = ShareChannel::Sms;
    e.photo = "arc/Img1_print.jpg";
    e.address = "600100200";
    e.viaGallery = false;
    e.attempts = 3;
    e.created = 1800000000;
    e.nextAttempt = 1800000120;
    e.state = OutboxEntry::State::Unsure;
    // The CRLF in the error comes back as two spaces, so a value never spans two lines of the
    // entry text.
    e.lastError = "Failed to connect\r\nsecond line";
    const OutboxEntry back = parseEntry(e.id, entryText(e));
    EXPECT_EQ(back.channel, ShareChannel::Sms);
    EXPECT_EQ(back.photo, e.photo);
    EXPECT_EQ(back.address, e.address);
    EXPECT_FALSE(back.viaGallery);
    EXPECT_EQ(back.attempts, 3);
    EXPECT_EQ(back.created, e.created);
    EXPECT_EQ(back.nextAttempt, e.nextAttempt);
    EXPECT_EQ(back.state, OutboxEntry::State::Unsure);
    EXPECT_EQ(back.lastError, "Failed to connect  second line");

    // An unknown channel name is rejected with std::runtime_error, and so is a text that has only
    // channel and photo.
    EXPECT_THROW(parseEntry("x", "channel=face\n"), std::runtime_error);
    EXPECT_THROW(parseEntry("x", "channel=email\nphoto=a\n"), std::runtime_error);
}

// One row of the parameterized table: the attempt count and the expected wait in seconds.
struct WaitCase {
    int attempts;
    int seconds;
};
class OutboxWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(OutboxWaits, DoubleUpToTheLongest)
{
    OutboxSettings s;
    s.firstWait = std::chrono::seconds(30);
    s.maxWait = std::chrono::seconds(900);
    EXPECT_EQ(s.waitAfter(GetParam().attempts).count(), GetParam().seconds);
}

// With a 30 s first wait the wait doubles with each attempt: 1→30, 2→60, 3→120, 5→480. Attempt 6
// would give 960, so it is capped at 900, and attempt 40 also gives 900.
INSTANTIATE_TEST_SUITE_P(Tries, OutboxWaits,
                         ::testing::Values(WaitCase{1, 30}, WaitCase{2, 60}, WaitCase{3, 120}, WaitCase{5, 480},
                                           WaitCase{6, 900}, WaitCase{40, 900}));

TEST(Outbox, RefusesIdsItDidNotMakeAndSummarizes)
{
    testing::TempHome home;
    const Outbox outbox = Outbox::installed();
    // Ids with a path part such as "../" or "/" are rejected with std::invalid_argument, both by
    // find and by remove.
    EXPECT_THROW(outbox.find("../config"), std::invalid_argument);
    EXPECT_THROW(outbox.remove("a/b"), std::invalid_argument);
    EXPECT_EQ(describe(summarize(outbox.list())), "empty");

    home.write("arc/p.jpg", "x");
    const auto now = std::chrono::system_clock::now();
    const OutboxEntry first =
        outbox.add(ShareChannel::Www, home.file("arc/p.jpg").string(), "", "no route", now, OutboxSettings{});
    // A photo under the home is stored relative to it (arc/p.jpg), and photoPath turns it back
    // into the absolute path.
    EXPECT_EQ(first.photo, "arc/p.jpg");
    EXPECT_EQ(outbox.photoPath(first), home.file("arc/p.jpg"));
    // With default OutboxSettings, the next attempt falls 30 s after creation.
    EXPECT_EQ(first.nextAttempt - first.created, 30);
    outbox.add(ShareChannel::Email, "/elsewhere/q.jpg", "g@y.example", "", now + std::chrono::seconds(5),
               OutboxSettings{});
    const auto entries = outbox.list();
    ASSERT_EQ(entries.size(), 2u);
    // The entry added first, 5 s earlier, lists first.
    EXPECT_EQ(entries[0].id, first.id);
    // A photo outside the home keeps its absolute path as given.
    EXPECT_EQ(entries[1].photo, "/elsewhere/q.jpg");
    const OutboxSummary summary = summarize(entries);
    EXPECT_EQ(summary.count, 2);
    EXPECT_EQ(summary.oldest, first.created);
    EXPECT_EQ(describe(summary).rfind("2 sends, oldest since ", 0), 0u);
}

} // namespace
} // namespace velano::sharing
