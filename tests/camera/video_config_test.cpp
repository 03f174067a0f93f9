// The web camera set-up file: byte-exact against small fixtures, and the reading rules.
#include "video_config.h"
#include "video_stringlist.h"

#include "atomic_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velano {
namespace {

// Reads a fixture file's raw bytes from the source tree.
std::string fixture(const std::string &name)
{
    return readFileBytes(std::string(VELANO_SOURCE_DIR) + "/tests/camera/fixtures/" + name);
}

// The config is returned even when LoadFromStream reports false, so tests can look at the partly
// read values; complete may be null when the result does not matter.
TGraphConfig load(const std::string &bytes, bool *complete = nullptr)
{
    std::istringstream in(bytes);
    TGraphConfig config;
    const bool ok = config.LoadFromStream(in);
    if (complete)
        *complete = ok;
    return config;
}

// EXPECT_TRUE rather than ASSERT, so a failed write marks the test but the helper still returns
// what was written.
std::string save(const TGraphConfig &config)
{
    std::ostringstream out;
    EXPECT_TRUE(config.SaveToStream(out));
    return out.str();
}

TEST(GraphConfig, DefaultsAreWrittenByteForByte)
{
    // A default-built set-up must serialize to exactly the bytes of the default fixture.
    EXPECT_EQ(save(TGraphConfig()), fixture("config_default.dat"));
}

// A set-up with every kind of item: switches off, a 32-bit size, Windows-1250 text, names
// holding blanks, commas and quotes, both subtypes and a compressor state.
TEST(GraphConfig, FullSetUpReadsAndWritesBackByteForByte)
{
    const std::string bytes = fixture("config_booth.dat");
    bool complete = false;
    const TGraphConfig config = load(bytes, &complete);
    ASSERT_TRUE(complete);

    EXPECT_TRUE(config.WantBitmaps);
    EXPECT_TRUE(config.WantPreview);
    EXPECT_FALSE(config.WantCapture);
    EXPECT_FALSE(config.WantDVAudio);
    EXPECT_FALSE(config.WantAudio);
    EXPECT_FALSE(config.WantAudioPreview);
    EXPECT_FALSE(config.DoPreallocFile);
    EXPECT_FALSE(config.UseTempFile);
    EXPECT_EQ(config.PreallocFileSize, 4294967295u);
    // The file's Windows-1250 text comes back as this string and is written back as the same
    // bytes, which the last check of this test confirms.
    EXPECT_EQ(config.CaptureFileName, "nagranie zdjęcia.avi");
    EXPECT_EQ(config.TempCaptureFileName, "captemp.avi");
    EXPECT_EQ(config.DVResolution, TDVResolution::dvrHalf);
    EXPECT_EQ(config.PixelFormat, TPixelFormat::pf24bit);
    EXPECT_EQ(config.VCapSource, "USB Camera (2)");
    EXPECT_EQ(config.ACapSource, "Mic \"Studio\", left");
    EXPECT_EQ(config.AComp, "");
    EXPECT_EQ(config.VComp, "Enc, \"fast\"");
    EXPECT_EQ(media::subtypeName(config.VCapMode.subType), "YUY2");
    EXPECT_EQ(config.VCapMode.width, 640);
    EXPECT_EQ(config.VCapMode.height, 480);
    EXPECT_EQ(config.VCapMode.bitCount, 16);
    EXPECT_EQ(config.ACapMode.subType, media::subtypePcm());
    EXPECT_EQ(config.ACapMode.samplesPerSec, 44100);
    EXPECT_EQ(config.ACapMode.avgBytesPerSec, 176400);
    // The rate fits the sample size: 44100 samples * 4 bytes = 176400 bytes per second.
    EXPECT_EQ(config.ACapMode.sampleSize, 4u);
    EXPECT_EQ(config.ACapMode.channels, 2);
    EXPECT_EQ(config.VCompState, (std::vector<uint8_t>{0x01, 0x02, 0xAB, 0xFF}));

    EXPECT_EQ(save(config), bytes);
}

// The item count promises more items than the file holds. The items present are applied, the rest
// keep their defaults (CaptureFileName stays "capture.avi"), and the load reports false.
TEST(GraphConfig, CountLargerThanTheFileParsesWhatIsThereAndReportsFalse)
{
    bool complete = true;
    const TGraphConfig config = load(fixture("config_short.dat"), &complete);
    EXPECT_FALSE(complete);
    EXPECT_FALSE(config.WantPreview);
    EXPECT_EQ(config.DVResolution, TDVResolution::dvrQuater);
    EXPECT_EQ(config.VCapSource, "Cam A");
    EXPECT_EQ(config.CaptureFileName, "capture.avi");
}

TEST(GraphConfig, ShortCountReportsFalseAndLeavesTheDefaults)
{
    // Neither an empty input nor two bytes with no items after them yields any item; the load
    // reports false, and the set-up still serializes to the default fixture.
    for (const std::string &bytes : {std::string(), std::string("\x05\x00", 2)}) {
        bool complete = true;
        const TGraphConfig config = load(bytes, &complete);
        EXPECT_FALSE(complete);
        EXPECT_EQ(save(config), fixture("config_default.dat"));
    }
}

TEST(GraphConfig, BadValuesTakeTheDefaultsAndOutOfRangeValuesAreClamped)
{
    bool complete = false;
    const TGraphConfig config = load(fixture("config_clamps.dat"), &complete);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(config.WantBitmaps) << "text that is no number counts as 1";
    EXPECT_FALSE(config.WantCapture) << "-1 is not above 0";
    EXPECT_TRUE(config.WantPreview) << "an empty value counts as 1";
    EXPECT_FALSE(config.WantAudio) << "names match without regard to case";
    EXPECT_EQ(config.PixelFormat, TPixelFormat::pf24bit);
    EXPECT_EQ(config.DVResolution, TDVResolution::dvrFull);
    EXPECT_EQ(config.PreallocFileSize, 0u);
    EXPECT_EQ(config.TempCaptureFileName, "captemp.avi");
    EXPECT_EQ(config.VCapMode.width, 0);
    // "ABC" is padded to "0ABC"; "12G4" stops at the G.
    EXPECT_EQ(config.VCapMode.subType.bytes[0], 0x0A);
    EXPECT_EQ(config.VCapMode.subType.bytes[1], 0xBC);
    EXPECT_EQ(config.VCapMode.subType.bytes[2], 0x00);
    EXPECT_EQ(config.VCompState, (std::vector<uint8_t>{0x12}));
}

// ToText prints every item, so equal texts show that every field survived the save and load.
TEST(GraphConfig, RoundTripOfEveryFieldThroughTheText)
{
    TGraphConfig config;
    config.WantBitmaps = false;
    config.WantPreview = false;
    config.PixelFormat = TPixelFormat::pfCustom;
    config.DVResolution = TDVResolution::dvrDontWorry;
    // The leading blank, the comma and the quotes all force quoting on save, so the name must come
    // back unchanged.
    config.VCapSource = " lead blank, and \"quotes\"";
    config.VCapMode.subType = media::subtypeRgb(24);
    config.VCompState = {0x00, 0x10};

    bool complete = false;
    const TGraphConfig again = load(save(config), &complete);
    ASSERT_TRUE(complete);
    EXPECT_EQ(again.ToText(), config.ToText());
    EXPECT_EQ(again.VCapSource, config.VCapSource);
    EXPECT_EQ(again.PixelFormat, TPixelFormat::pfCustom);
    EXPECT_EQ(again.DVResolution, TDVResolution::dvrDontWorry);
    EXPECT_FALSE(again.WantBitmaps);
}

TEST(GraphConfig, WriteFailureIsReported)
{
    std::ostringstream out;
    // With badbit set in advance every write fails, and SaveToStream must report it.
    out.setstate(std::ios::badbit);
    EXPECT_FALSE(TGraphConfig().SaveToStream(out));
}

// The name is used both by PrintTo and by the name generator of the instantiation, so it must be a
// valid test name.
struct SplitCase {
    const char *name;
    const char *text;
    std::vector<std::string> items;
};

// gtest finds this overload through argument-dependent lookup and prints only the case name in
// failure messages.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommaTextSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommaTextSplit, SplitsAsTheStringListsDo)
{
    EXPECT_EQ(splitCommaText(GetParam().text), GetParam().items);
}

// Unquoted blanks split items just as commas do; inside quotes a doubled quote stands for one
// quote, and text after a closing quote starts a new item.
INSTANTIATE_TEST_SUITE_P(Cases, CommaTextSplit,
                         ::testing::Values(SplitCase{"Plain", "a=1,b=2", {"a=1", "b=2"}},
                                           SplitCase{"BlankSplitsUnquoted", "a b,c", {"a", "b", "c"}},
                                           SplitCase{"QuotedKeepsBlanksAndCommas", "\"a b, c\",d", {"a b, c", "d"}},
                                           SplitCase{"DoubledQuotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
                                           SplitCase{"UnterminatedQuoteTakesTheRest", "\"abc,d", {"abc,d"}},
                                           SplitCase{"TrailingCommaAddsEmptyItem", "a,", {"a", ""}},
                                           SplitCase{"BlanksAroundItemsSkipped", "  a ,  b", {"a", "b"}},
                                           SplitCase{"EmptyQuotes", "\"\"", {""}},
                                           SplitCase{"TextAfterClosingQuoteIsNextItem", "\"a\"b", {"a", "b"}},
                                           SplitCase{"Empty", "", {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Only items holding a blank, comma, quote or tab are quoted, with inner quotes doubled. A lone
// empty item is written as "" so that splitting gives {""} back and not {}, as the Empty and
// EmptyQuotes cases show.
TEST(CommaText, JoinQuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(joinCommaText({"a=1", "b=x y", "c=1,2", "d=\"q\"", "e=tab\t"}),
              "a=1,\"b=x y\",\"c=1,2\",\"d=\"\"q\"\"\",\"e=tab\t\"");
    EXPECT_EQ(joinCommaText({""}), "\"\"");
    EXPECT_EQ(joinCommaText({}), "");
}

// Names match without regard to case, and the value is everything after the first '='. The earlier
// "Name=a=b" wins over "name=c", and "x", which has no '=', gives an empty value.
TEST(CommaText, ValueTakesTheFirstMatchingName)
{
    const std::vector<std::string> items{"x", "Name=a=b", "name=c"};
    EXPECT_EQ(commaTextValue(items, "NAME"), "a=b");
    EXPECT_EQ(commaTextValue(items, "x"), "");
}

} // namespace
} // namespace velano
