#include "text.h"

#include <gtest/gtest.h>

namespace velano {
namespace {

TEST(Text, Cp1250RoundTripKeepsPolishLetters)
{
    const std::string polish = "Zażółć gęślą jaźń ĄĘŁŃÓŚŹŻ";
    const std::string bytes = utf8ToCp1250(polish);
    EXPECT_EQ(bytes.size(), std::string("Zazolc gesla jazn AELNOSZZ").size());
    EXPECT_EQ(static_cast<unsigned char>(utf8ToCp1250("ż")[0]), 0xBF);
    EXPECT_EQ(cp1250ToUtf8(bytes), polish);
    EXPECT_EQ(utf8ToCp1250("日本"), "??");
}

// A Russian language file is Windows-1251 on disk but read by the store as Windows-1250:
// its texts come back through the other code page, and go to the file the same way.
TEST(Text, OtherCodePagesTravelThroughTheStoresWindows1250Text)
{
    const std::string russian = "Нет доступа"; // bytes CD E5 F2 20 E4 EE F1 F2 F3 EF E0 in 1251
    const std::string stored = cp1250ToUtf8("\xCD\xE5\xF2 \xE4\xEE\xF1\xF2\xF3\xEF\xE0");
    EXPECT_EQ(fromCodePage(stored, 1251), russian);
    EXPECT_EQ(toCodePage(russian, 1251), stored);
    // Bytes 1250 leaves undefined still reach the other code page: 0x81 is "Ѓ" in 1251.
    EXPECT_EQ(fromCodePage(cp1250ToUtf8("\x81"), 1251), "Ѓ");
    EXPECT_EQ(fromCodePage("Zażółć", 1250), "Zażółć");
    EXPECT_EQ(toCodePage("Zażółć", 1252), "Za?ó??"); // 1252 holds only the "ó"
    EXPECT_EQ(toCodePage("日本", 1251), "??");
    EXPECT_EQ(toCodePage("Zażółć Жук", 1250), "Zażółć ???");
    EXPECT_EQ(codePageOfCharset(238), 1250);
    EXPECT_EQ(codePageOfCharset(204), 1251);
    EXPECT_EQ(codePageOfCharset(0), 1252);
    EXPECT_EQ(codePageOfCharset(161), 1253);
}

struct IntCase {
    const char *text;
    int expected;
    friend std::ostream &operator<<(std::ostream &os, const IntCase &c) { return os << '"' << c.text << '"'; }
};
class ParseIntTest : public ::testing::TestWithParam<IntCase> {};
TEST_P(ParseIntTest, ConvertsOrGivesZero)
{
    EXPECT_EQ(parseInt(GetParam().text), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntTest,
                         ::testing::Values(IntCase{"42", 42}, IntCase{" 7 ", 7}, IntCase{"-3", -3}, IntCase{"+5", 5},
                                           IntCase{"", 0}, IntCase{"abc", 0}, IntCase{"12x", 0}, IntCase{"1,5", 0},
                                           IntCase{"99999999999", 0}));

struct DecimalCase {
    const char *text;
    double expected;
    friend std::ostream &operator<<(std::ostream &os, const DecimalCase &c) { return os << '"' << c.text << '"'; }
};
class ParseDecimalTest : public ::testing::TestWithParam<DecimalCase> {};
TEST_P(ParseDecimalTest, AcceptsCommaOrPoint)
{
    EXPECT_DOUBLE_EQ(parseDecimal(GetParam().text), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, ParseDecimalTest,
                         ::testing::Values(DecimalCase{"10,6", 10.6}, DecimalCase{"10.6", 10.6},
                                           DecimalCase{"-0,05", -0.05}, DecimalCase{"15", 15}, DecimalCase{"", 0},
                                           DecimalCase{"1,2,3", 0}, DecimalCase{"x", 0}));

TEST(Text, RoundingAndTruncation)
{
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(124.9), 125);
    EXPECT_EQ(truncToInt(-1.9), -1);
    EXPECT_EQ(truncToInt(125.19), 125);
    EXPECT_EQ(formatDecimal(0.5), "0,5");
    EXPECT_EQ(formatDecimal(15), "15");
}

// The param file, SMTP replies and the page configuration are read line by line
// whether they were written with CR LF or LF alone.
TEST(Text, SplitLinesDropsTheCrOfEachLineButNoContent)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(splitLines(""), Lines{});
    EXPECT_EQ(splitLines("a"), Lines{"a"});
    EXPECT_EQ(splitLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(splitLines("a\n\r\n\nb"), (Lines{"a", "", "", "b"}));
    EXPECT_EQ(splitLines("a\rb\r"), Lines{"a\rb"}); // only the CR before a line's end goes
}

} // namespace
} // namespace velano
