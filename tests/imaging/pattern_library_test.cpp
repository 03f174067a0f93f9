/*
 * Tests the pattern library, which reads pattern entries from config.ini in a temporary home
 * folder. It covers finding an entry by its thumbnail path, listing and counting entries and
 * slots, and reading keys with their defaults and decimal rules. It also checks unit and colour
 * conversions and the list of active patterns. The fixture writes the configuration text each test
 * needs before it calls the library.
 */
#include "pattern_library.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano::imaging {
namespace {

using velano::testing::TempHome;

class PatternLibraryTest : public ::testing::Test {
protected:
    void writeConfig(const std::string &text) { m_home.write("config.ini", text); }
    // The home folder with a trailing slash, so thumbnail paths can be appended directly.
    std::string home() const { return m_home.home().string() + "/"; }

    TempHome m_home;
};

TEST_F(PatternLibraryTest, WalkSkipsGapsAndComparesWithoutCase)
{
    writeConfig("[FRAMES]\r\ncount=3\r\n[FRAMES1]\r\nW=100\r\n[FRAMES2]\r\nW=100\r\n[FRAMES4]\r\nW=120\r\n");
    // img4.jpg maps to entry 4 whatever the slashes or letter case, and it is found although
    // count=3 and section 3 is missing.
    EXPECT_EQ(FindPatternByThumb(kFrames, home() + "FRAMES\\thumb\\img4.jpg"), 4);
    EXPECT_EQ(FindPatternByThumb(kFrames, home() + "frames\\THUMB\\IMG4.JPG"), 4);
    EXPECT_EQ(FindPatternByThumb(kFrames, home() + "FRAMES/thumb/img2.jpg"), 2);
    EXPECT_EQ(FindPatternByThumb(kFrames, "FRAMES/thumb/img1.jpg"), 1); // relative to the program folder
    // The listing skips the missing section 3 and still reaches 4.
    EXPECT_EQ(ListEntries(kFrames), (std::vector<int>{1, 2, 4}));

    // Entry 3 has no section: its thumbnail is not found and the number names no entry.
    const int missing = FindPatternByThumb(kFrames, home() + "FRAMES/thumb/img3.jpg");
    const PatternEntry entry = PatternEntry::load(kFrames, missing);
    EXPECT_FALSE(entry.exists());
    // A number with no section falls back to a 152 x 102 mm page and no slots.
    EXPECT_EQ(entry.pageWidthMm(), 152);
    EXPECT_EQ(entry.pageHeightMm(), 102);
    EXPECT_EQ(entry.slotCount(), 0);
}

TEST_F(PatternLibraryTest, UnknownThumbnailNeverPicksAnExistingEntry)
{
    // "count" lags behind the sections present: the walk stops on entry 2.
    writeConfig("[FRAMES]\ncount=1\n[FRAMES1]\n[FRAMES2]\n[FRAMES3]\n");
    const int n = FindPatternByThumb(kFrames, home() + "FRAMES/thumb/img9.jpg");
    EXPECT_FALSE(PatternEntry::load(kFrames, n).exists());
    // The number returned lies past every section present, so it cannot load an entry that exists.
    EXPECT_EQ(n, 4);
}

struct SlotCase {
    const char *name;
    const char *keys;
    int slots;
};
void PrintTo(const SlotCase &c, std::ostream *os)
{
    *os << c.name;
}

class SlotCountTest : public PatternLibraryTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotCountTest, Counts)
{
    // Each case adds its keys to entry 1 alone.
    writeConfig(std::string("[FRAMES]\ncount=1\n[FRAMES1]\n") + GetParam().keys);
    EXPECT_EQ(CountSlots(kFrames, 1), GetParam().slots);
}

// W1 to W10 must run without gaps. A width under one pixel at 300 dpi, or text that is not a
// number, ends the list: 0.05 mm is 0.59 px, while 0.09 mm is 1.06 px and still counts. No more
// than ten are taken.
INSTANTIATE_TEST_SUITE_P(
    Rules, SlotCountTest,
    ::testing::Values(
        SlotCase{"None", "W=152\n", 0}, SlotCase{"MissingW4EndsTheList", "W1=40\nW2=40\nW3=40\nW5=40\n", 3},
        SlotCase{"UnderOnePixel", "W1=42\nW2=0,05\nW3=40\n", 1}, SlotCase{"OnePixelAt300Dpi", "W1=0,09\n", 1},
        SlotCase{"NotANumber", "W1=wide\nW2=40\n", 0}, SlotCase{"PointSeparator", "W1=42.5\nW2=10,1\n", 2},
        SlotCase{"AtMostTen", "W1=1\nW2=1\nW3=1\nW4=1\nW5=1\nW6=1\nW7=1\nW8=1\nW9=1\nW10=1\nW11=1\n", 10}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PatternLibraryTest, KeysReadTheReadersDefaults)
{
    writeConfig("[FRAMES]\ncount=1\n[FRAMES1]\nW1=40\n");
    const PatternEntry entry = PatternEntry::load(kFrames, 1);
    EXPECT_TRUE(entry.exists());
    EXPECT_EQ(entry.overlayName(), " ");
    EXPECT_EQ(entry.backgroundName(), " ");
    EXPECT_TRUE(entry.cutWidth());
    EXPECT_TRUE(entry.active());
    EXPECT_FALSE(entry.wantsSignature());
    // With only W1 set, slot 1 takes 15, 10 and 10 mm for x, y and h, and rotation 0.
    const SlotMm slot = entry.slot(1);
    EXPECT_DOUBLE_EQ(slot.x, 15);
    EXPECT_DOUBLE_EQ(slot.y, 10);
    EXPECT_DOUBLE_EQ(slot.w, 40);
    EXPECT_DOUBLE_EQ(slot.h, 10);
    EXPECT_EQ(slot.r, 0);
    EXPECT_DOUBLE_EQ(entry.signatureWidthMm(), 50);
    EXPECT_DOUBLE_EQ(entry.signatureHeightMm(), 33);
    // The pen colour defaults to 16711680, the same value colourToRgb turns into (0, 0, 255).
    EXPECT_EQ(entry.penColourStored(), 16711680);
    EXPECT_FALSE(entry.penWidthFraction().has_value());
    EXPECT_EQ(entry.captionFont(), "Arial");
    EXPECT_DOUBLE_EQ(entry.captionSizeMm(), 10);
    EXPECT_DOUBLE_EQ(entry.logoWidthMm(), 15);
    EXPECT_DOUBLE_EQ(entry.logoHeightMm(), 10);
}

TEST_F(PatternLibraryTest, DecimalRules)
{
    // Section and key names match without case, so [frames1], x1 and h1 are found, and the spaces
    // around 7,25 are ignored.
    writeConfig("[FRAMES]\ncount=1\n[frames1]\nx1=10,6\nY1=10.6\nW1=abc\nh1= 7,25 \nR1=-1\nR2=90\nR3=x\n");
    const PatternEntry entry = PatternEntry::load(kFrames, 1);
    // The booth accepts either separator and reads text that is not a number as 0.
    const SlotMm booth = entry.slot(1);
    EXPECT_DOUBLE_EQ(booth.x, 10.6);
    EXPECT_DOUBLE_EQ(booth.y, 10.6);
    EXPECT_DOUBLE_EQ(booth.w, 0);
    EXPECT_DOUBLE_EQ(booth.h, 7.25);
    EXPECT_EQ(booth.r, -1);
    // The print helper takes the other notation, and any other text, as missing.
    const SlotMm helper = entry.slot(1, DecimalRule::SystemSeparatorOnly);
    EXPECT_DOUBLE_EQ(helper.x, 10.6);
    // Under SystemSeparatorOnly, 10.6 and abc count as missing and take the defaults 10 and 15,
    // while 10,6 is still read.
    EXPECT_DOUBLE_EQ(helper.y, 10);
    EXPECT_DOUBLE_EQ(helper.w, 15);
    EXPECT_DOUBLE_EQ(helper.h, 7.25);
    EXPECT_EQ(entry.slot(2).r, 90);
    // A rotation that is not a number reads as 0.
    EXPECT_EQ(entry.slot(3).r, 0);
}

TEST(PatternUnits, MillimetresToPixels)
{
    // Truncating at 300 dpi: 152 mm is 1795.27 px and 102 mm is 1204.72 px. At 72 dpi they are
    // 430.87 and 289.13.
    EXPECT_EQ(mmToPixelsTrunc(152, 300), 1795);
    EXPECT_EQ(mmToPixelsTrunc(102, 300), 1204);
    EXPECT_EQ(mmToPixelsTrunc(152, 72), 430);
    EXPECT_EQ(mmToPixelsTrunc(102, 72), 289);
    EXPECT_EQ(mmToPixelsRound(10.6, 300), 125); // 125.196...
    EXPECT_EQ(mmToPixelsRound(12.7, 5), 3);     // 2.5 goes away from zero
    EXPECT_EQ(mmToPixelsRound(-12.7, 5), -3);
    EXPECT_EQ(mmToPixelsTrunc(0.05, 300), 0);
}

TEST(PatternColours, Substitutions)
{
    // storableColour swaps 65280 and 255 for other values and keeps every other colour. penColour
    // turns 0 into 1 and maps 65280 to a green of 250.
    EXPECT_EQ(colourToRgb(16711680), (Rgb{0, 0, 255}));
    EXPECT_EQ(rgbToColour({36, 208, 36}), 2412580);
    EXPECT_EQ(storableColour(65280), 2412580);
    EXPECT_EQ(storableColour(255), 1645012);
    EXPECT_EQ(storableColour(123456), 123456);
    EXPECT_EQ(colourToRgb(penColour(65280)), (Rgb{0, 250, 0}));
    EXPECT_EQ(penColour(0), 1);
    EXPECT_EQ(penColour(16711680), 16711680);
}

TEST_F(PatternLibraryTest, SignatureSwitch)
{
    writeConfig("[FRAMES]\ncount=2\n[FRAMES1]\nwrite_fotoo=1\n[FRAMES2]\nwrite_fotoo=yes\n");
    // Only the value 1 switches the signature on; yes, and an entry that does not exist, do not.
    EXPECT_TRUE(WantsSignature(kFrames, 1));
    EXPECT_FALSE(WantsSignature(kFrames, 2));
    EXPECT_FALSE(WantsSignature(kFrames, 3));
}

TEST_F(PatternLibraryTest, ActivePatternsNeedTheirOverlayAndActiveFlag)
{
    writeConfig("[FRAMES]\ncount=4\n"
                "[FRAMES1]\nname=a.png\nACTIVE=1\n"
                "[FRAMES2]\nname=missing.png\n"
                "[FRAMES3]\nname=c.png\nACTIVE=0\n"
                "[FRAMES5]\nname=e.png\n");
    for (const char *file :
         {"frames/a.png", "frames/c.png", "frames/e.png", "frames/thumb/img1.jpg", "frames/thumb/img5.jpg"})
        m_home.write(file, "x");
    // Entry 2 has no overlay file and entry 3 has ACTIVE=0, so only 1 and 5 are listed. Entry 5
    // has no ACTIVE key and lies past count=4, yet it is still found.
    const std::vector<std::string> list = ListActivePatterns();
    ASSERT_EQ(list.size(), 2u);
    // Paths are spelled as the folders exist, and they find their entries again.
    EXPECT_EQ(list[0], home() + "frames/thumb/img1.jpg");
    EXPECT_EQ(list[1], home() + "frames/thumb/img5.jpg");
    EXPECT_EQ(FindPatternByThumb(kFrames, list[1]), 5);
}

} // namespace
} // namespace velano::imaging
