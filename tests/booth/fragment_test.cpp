/*
 * Checks how page notifications in URL fragments are split, how percent escapes are decoded, how
 * the signature area is parsed, and the page table's name and index lookups. Each row of the split
 * table runs splitNotification on a URL and compares all five parts of the result.
 */
#include "fragment.h"
#include "page_table.h"

#include <gtest/gtest.h>

namespace velano::booth {
namespace {

struct SplitRow {
    const char *name;
    const char *url;
    // Given in Notification's member order: page, command, rest, first, second.
    Notification expected;
};

class Splitter : public ::testing::TestWithParam<SplitRow> {};

TEST_P(Splitter, SplitsFragment)
{
    const SplitRow &row = GetParam();
    const std::optional<Notification> n = splitNotification(row.url);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->page, row.expected.page);
    EXPECT_EQ(n->command, row.expected.command);
    EXPECT_EQ(n->rest, row.expected.rest);
    EXPECT_EQ(n->first, row.expected.first);
    EXPECT_EQ(n->second, row.expected.second);
}

// Traced from the rows: the page is the text before the first dash, the command the next part, and
// rest everything after the second dash. first and second are rest's first two dash-separated
// pieces, so "a-b-c" gives a and b. When rest has no dash, first is all of rest and second is
// empty.
const SplitRow kRows[] = {
    {"PatternChoice",
     "file:///opt/velano/patterns/SelectPattern.html#SelectPattern-SelectedPattern-patt3",
     {"SelectPattern", "SelectedPattern", "patt3", "patt3", ""}},
    {"AddressWithDashesKeptWhole",
     "/v/patterns/PrepareEmail.html#PrepareEmail-GoToNextPage-jan-nowak@example.pl",
     {"PrepareEmail", "GoToNextPage", "jan-nowak@example.pl", "jan", "nowak@example.pl"}},
    {"SecondArgumentStopsAtNextDash",
     "/v/x.html#EditFinishPhoto-GoToNextPage-a-b-c",
     {"EditFinishPhoto", "GoToNextPage", "a-b-c", "a", "b"}},
    {"FacebookCredentials",
     "/v/patterns/PrepareFacebook.html#PrepareFacebook-GoToNextPage-jan|tajne",
     {"PrepareFacebook", "GoToNextPage", "jan|tajne", "jan|tajne", ""}},
    {"EmptyPagePartTakesPageFromUrl",
     "file:///v/patterns/SelectAction.html#-GoToNextPage",
     {"SelectAction", "GoToNextPage", "", "", ""}},
    {"NoDashWholeFragmentIsCommand",
     "/v/patterns/ThankYou.html#GoToNextPage",
     {"ThankYou", "GoToNextPage", "", "", ""}},
    {"FirstPageNameInTableOrder", "/v/patterns/SendEmail.html#-x", {"SendEmail", "x", "", "", ""}},
    {"EmptyFragment", "/v/patterns/CountDown.html#", {"CountDown", "", "", "", ""}},
    {"NoPageAnywhere", "/v/other.html#-GoToNextPage", {"", "GoToNextPage", "", "", ""}},
    {"OnlyPage", "/v/x.html#TakePhoto-", {"TakePhoto", "", "", "", ""}},
    // A browser percent-encodes what a guest types; the fragment is decoded (UTF-8) first.
    {"PercentDecodedBeforeSplitting",
     "/v/patterns/PrepareEmail.html#PrepareEmail-GoToNextPage-%C5%BCaneta%40example.pl",
     {"PrepareEmail", "GoToNextPage",
      "\xC5\xBC"
      "aneta@example.pl",
      "\xC5\xBC"
      "aneta@example.pl",
      ""}},
    {"EncodedDashSeparates",
     "/v/x.html#PrepareSms-GoToNextPage-600%2D100",
     {"PrepareSms", "GoToNextPage", "600-100", "600", "100"}},
    {"EncodedSpacesAndBar",
     "/v/x.html#PrepareFacebook-GoToNextPage-jan%7Cmoje%20haslo",
     {"PrepareFacebook", "GoToNextPage", "jan|moje haslo", "jan|moje haslo", ""}},
};
// gtest needs a std::string name; each case is named after its row.
INSTANTIATE_TEST_SUITE_P(Fragments, Splitter, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Splitter, UrlWithoutHashIsNoNotification)
{
    // A URL without '#' carries no notification at all, unlike an empty fragment, which gives a
    // notification with only the page.
    EXPECT_FALSE(splitNotification("file:///v/patterns/SelectPattern.html").has_value());
    EXPECT_FALSE(splitNotification("about:blank").has_value());
}

TEST(Splitter, PercentDecodeLeavesBrokenEscapes)
{
    // Escapes that are not '%' followed by two hex digits stay as typed; valid ones become their
    // byte, so %41 gives 'A' and %62 gives 'b'.
    EXPECT_EQ(percentDecode("100%"), "100%");
    EXPECT_EQ(percentDecode("%zz%4"), "%zz%4");
    EXPECT_EQ(percentDecode("a%41%62"), "aAb");
}

// The signature page's signing area: four whole numbers, a size above zero.
TEST(PageAreaReport, FourNumbersWithASize)
{
    EXPECT_EQ(parsePageArea("96-238-1728-626"), (PageArea{96, 238, 1728, 626}));
    EXPECT_EQ(parsePageArea("0-0-1-1"), (PageArea{0, 0, 1, 1}));
    // Parts are separated by single dashes. An empty part, three or five parts, a letter, a
    // decimal point or a zero third number each make parsing fail.
    for (const char *bad : {"", "Ready", "96-238-1728", "96-238-1728-626-1", "96-238-0-626", "96-238-1728-",
                            "96--238-1728-626", "9a-238-1728-626", "96-238-17.5-626"})
        EXPECT_EQ(parsePageArea(bad), std::nullopt) << bad;
}

TEST(PageTable, NamesAndIndexes)
{
    // Page numbers run from 1 to 22, and 0 and 23 give an empty name. Lookup by name ignores case,
    // canonicalPageName returns the table's spelling, and an unknown name gives index 0.
    EXPECT_EQ(pageName(1), "StartAnimation");
    EXPECT_EQ(pageName(12), "TimeOut");
    EXPECT_EQ(pageName(22), "EditFinishPhoto");
    EXPECT_EQ(pageName(0), "");
    EXPECT_EQ(pageName(23), "");
    EXPECT_EQ(pageIndexOf("selectpattern"), 2);
    EXPECT_EQ(canonicalPageName("selectpattern"), "SelectPattern");
    EXPECT_EQ(pageIndexOf("nothing"), 0);
}

} // namespace
} // namespace velano::booth
