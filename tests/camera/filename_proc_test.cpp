/*
 * Tests TFileNameProc, which builds the next picture path from a folder, a prefix, a one-character
 * blank, a counter, optional date, time and tag parts, and an extension, by looking at the files
 * already in the folder. NextFileName creates a fresh temporary folder for each case, fills it
 * with the listed files and compares FileName() with the expected path. The other tests cover
 * overwrite mode, when the counter moves, the order of the date, time and tag parts, the defaults,
 * the blank setter, and matchesFilePattern's wildcard rules.
 */
#include "filename_proc.h"

#include "clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velano {
namespace {
namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the trailing XXXXXX in place in the buffer, so pattern holds the
        // created folder's path afterwards.
        std::string pattern = (fs::temp_directory_path() / "velano-names-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        fs::remove_all(m_path, ec);
    }
    // The trailing slash lets file names be appended directly, and it matches the form FilePath()
    // returns after SetFilePath.
    std::string path() const { return m_path.string() + "/"; }
    // The temporary stream is flushed and closed at the end of the statement, so the file exists
    // before FileName() looks at the folder.
    void touch(const std::string &name) const { std::ofstream(m_path / name) << "x"; }

private:
    fs::path m_path;
};

struct NameCase {
    const char *label;
    std::vector<std::string> files;
    std::string extension;
    std::string expected;
    // These defaults match TFileNameProc's own defaults, as DefaultsAfterCreation checks, so most
    // rows only give files, extension and expected name.
    std::string prefix = "Canon";
    bool lPrefix = true;
    std::string blank = "_";
    int startCounter = 1;
};

class NextFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(NextFileName, FollowsTheFolder)
{
    const NameCase &c = GetParam();
    TempFolder folder;
    for (const auto &file : c.files)
        folder.touch(file);
    TFileNameProc names;
    names.SetFilePath(folder.path());
    names.SetPrefix(c.prefix);
    names.SetlPrefix(c.lPrefix);
    names.SetBlank(c.blank);
    names.SetStartCounter(c.startCounter);
    names.SetExtension(c.extension);
    EXPECT_EQ(names.FileName(), folder.path() + c.expected);
}

// The rows trace the numbering rule. With 1 and 2 taken the result is 3. A JPEG takes 2 to join
// the raw file numbered 2, but a lower-case ".jpg" does not pair and takes 3. Number 5 alone
// leaves the free counter 1 in use. 1 and 7 taken gives 8. Names without a number after the blank
// are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextFileName,
    ::testing::Values(
        NameCase{"EmptyFolder", {}, ".JPG", "Canon_1.JPG"},
        NameCase{"AfterTwoJpegs", {"Canon_1.JPG", "Canon_2.JPG"}, ".JPG", "Canon_3.JPG"},
        NameCase{"JpegJoinsItsRawTwin", {"Canon_1.CR2", "Canon_1.JPG", "Canon_2.CR2"}, ".JPG", "Canon_2.JPG"},
        NameCase{"LowerCaseJpegDoesNotPair", {"Canon_1.CR2", "Canon_1.JPG", "Canon_2.CR2"}, ".jpg", "Canon_3.jpg"},
        NameCase{"RawAfterPairTakesNextNumber", {"Canon_1.CR2", "Canon_1.JPG"}, ".CR2", "Canon_2.CR2"},
        NameCase{"HighestUsedOnlyWhenCounterTaken", {"Canon_5.JPG"}, ".JPG", "Canon_1.JPG"},
        NameCase{"GapAboveCounterJumpsToHighest", {"Canon_1.JPG", "Canon_7.JPG"}, ".JPG", "Canon_8.JPG"},
        NameCase{"NonNumbersIgnored", {"Canon_1.JPG", "Canon_x.JPG", "Canon.JPG", "Canon_3"}, ".JPG", "Canon_2.JPG"},
        NameCase{"FolderMatchedWithoutCase", {"canon_1.jpg"}, ".JPG", "Canon_2.JPG"},
        NameCase{"OtherPrefixesIgnored", {"Other_4.JPG"}, ".JPG", "Canon_1.JPG"},
        NameCase{"NoPrefixStartsWithBlank", {}, ".JPG", "_1.JPG", "", false},
        NameCase{"NoPrefixCountsEveryFile", {"_1.JPG", "x_4.JPG"}, ".JPG", "_5.JPG", "", false},
        NameCase{"MinusBlank", {"Canon-1.JPG", "Canon-2.JPG"}, ".JPG", "Canon-3.JPG", "Canon", true, "-"},
        NameCase{"StartCounterKeptWhenFree", {"Canon_1.JPG"}, ".JPG", "Canon_4.JPG", "Canon", true, "_", 4}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.label); });

TEST(FileNameProc, OverwriteUsesPrefixVerbatim)
{
    TempFolder folder;
    folder.touch("Img20240101120000_1.jpg");
    TFileNameProc names;
    names.SetFilePath(folder.path());
    names.SetPrefix("Img20240101120000_1.jpg");
    names.SetOverwrite(true);
    names.SetExtension(".CR2");
    // In overwrite mode the prefix is the whole file name: no counter is added, the ".CR2"
    // extension is not applied, and the existing file is not skipped.
    EXPECT_EQ(names.FileName(), folder.path() + "Img20240101120000_1.jpg");
}

TEST(FileNameProc, ReadingDoesNotAdvanceTheCounter)
{
    TempFolder folder;
    TFileNameProc names;
    names.SetFilePath(folder.path());
    names.SetExtension(".JPG");
    EXPECT_EQ(names.FileName(), folder.path() + "Canon_1.JPG");
    EXPECT_EQ(names.FileName(), folder.path() + "Canon_1.JPG");
    folder.touch("Canon_1.JPG");
    // The counter moves only once the folder shows number 1 in use. StartCounter() then reports
    // the number FileName() picked.
    EXPECT_EQ(names.FileName(), folder.path() + "Canon_2.JPG");
    EXPECT_EQ(names.StartCounter(), 2);
}

TEST(FileNameProc, DateTimeAndTagInOrder)
{
    TempFolder folder;
    // A fixed clock makes the date and time parts predictable. It must be reset at the end, or
    // later tests would keep this time.
    setClock(std::make_shared<ManualClock>(fromLocal({2024, 3, 9, 7, 5, 2})));
    TFileNameProc names;
    names.SetFilePath(folder.path());
    names.SetlDate(true);
    names.SetlTime(true);
    names.SetlUserTag(true);
    names.SetUserTag("booth");
    names.SetExtension(".JPG");
    // The parts follow in the order prefix, date, time, tag, counter, with the blank before each
    // part after the prefix. With the prefix off, the name starts with the blank.
    EXPECT_EQ(names.FileName(), folder.path() + "Canon_240309_070502_booth_1.JPG");
    names.SetlCount(false);
    names.SetlPrefix(false);
    EXPECT_EQ(names.FileName(), folder.path() + "_240309_070502_booth.JPG");
    setClock(nullptr);
}

TEST(FileNameProc, DefaultsAfterCreation)
{
    TFileNameProc names;
    EXPECT_EQ(names.StartCounter(), 1);
    EXPECT_EQ(names.FilePath(), "");
    EXPECT_EQ(names.Prefix(), "Canon");
    EXPECT_EQ(names.Blank(), "_");
    EXPECT_TRUE(names.lPrefix());
    EXPECT_TRUE(names.lCount());
    EXPECT_FALSE(names.lDate() || names.lTime() || names.lUserTag() || names.Overwrite());
    names.SetFilePath("/tmp");
    // SetFilePath adds the trailing slash that FilePath() returns.
    EXPECT_EQ(names.FilePath(), "/tmp/");
}

struct BlankCase {
    const char *value;
    const char *expected;
};

class BlankSetter : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankSetter, TakesOneCharacterOfTheSet)
{
    TFileNameProc names;
    // The value is first set to something other than "_", so a rejected value shows up as the
    // fallback "_" and not as the previous setting.
    names.SetBlank("-"); // a value other than the default first
    names.SetBlank(GetParam().value);
    EXPECT_EQ(names.Blank(), GetParam().expected);
}

// The rows pin the exact results. Empty, "ab", "x-" and "=-" all fall back to "_", while "-=",
// "=(", ")." and ".*" keep their first character.
INSTANTIATE_TEST_SUITE_P(Cases, BlankSetter,
                         ::testing::Values(BlankCase{"-", "-"}, BlankCase{"-=", "-"}, BlankCase{" ", " "},
                                           BlankCase{"=(", "="}, BlankCase{").", ")"}, BlankCase{".*", "."},
                                           BlankCase{"*", "*"}, BlankCase{" -=().*", " "}, BlankCase{"ab", "_"},
                                           BlankCase{"", "_"}, BlankCase{"_", "_"}, BlankCase{"x-", "_"},
                                           BlankCase{"=-", "_"}),
                         [](const auto &info) { return "Row" + std::to_string(info.index); });

TEST(FilePattern, WindowsListingRules)
{
    // Matching ignores case, "*" matches any run of characters and "?" matches exactly one.
    EXPECT_TRUE(matchesFilePattern("Canon_1.JPG", "Canon*.*"));
    EXPECT_TRUE(matchesFilePattern("CANON_1.jpg", "canon*_1.*"));
    // After the "*", the text before the dot must end exactly in "_1", so "_11" fails.
    EXPECT_FALSE(matchesFilePattern("Canon_11.JPG", "Canon*_1.*"));
    EXPECT_TRUE(matchesFilePattern("Canon_1", "Canon*_1.*")); // ".*" also matches no extension
    EXPECT_TRUE(matchesFilePattern("Canon_x_2.CR2", "Canon*_2.CR2"));
    EXPECT_FALSE(matchesFilePattern("Nikon_2.CR2", "Canon*_2.CR2"));
    EXPECT_TRUE(matchesFilePattern("a.b", "?.?"));
}

} // namespace
} // namespace velano
