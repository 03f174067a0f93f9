/*
 * Checks the text encoders that the sharing code uses for links and form fields. UrlEncodePl
 * escapes Polish letters and a few punctuation marks in upper-case hex and lets the other
 * characters through. formUrlEncode escapes everything outside a small unreserved set in
 * lower-case hex, writes a space as a plus sign and encodes Polish letters as Windows-1250 bytes.
 * textFromBytes keeps valid UTF-8 and reads any other bytes as Windows-1250.
 */
#include "url_encode.h"

#include <gtest/gtest.h>

namespace velano::sharing {
namespace {

struct EncodeCase {
    const char *name;
    const char *input;
    const char *expected;
};

class UrlEncodePlTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(UrlEncodePlTest, EncodesExactlyTheTabledCharacters)
{
    EXPECT_EQ(UrlEncodePl(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlEncodePlTest,
                         ::testing::Values(EncodeCase{"PolishSentence", "Zażółć gęślą jaźń 100%",
                                                      "Za%BF%F3%B3%E6%20g%EA%9Cl%B9%20ja%9F%F1%20100%25"},
                                           EncodeCase{"CapitalLetters", "ĄĆĘŁŃÓŚŻŹ", "%A5%C6%CA%A3%D1%D3%8C%AF%8F"},
                                           EncodeCase{"Punctuation", "a#b=c?d\\e", "a%23b%3Dc%3Fd%5Ce"},
                                           EncodeCase{"UrlPartsPass", "http://g.example/galeriam/x&y.jpg",
                                                      "http://g.example/galeriam/x&y.jpg"},
                                           EncodeCase{"OtherLettersPass", "Müller Čapek", "Müller%20Čapek"},
                                           EncodeCase{"Empty", "", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

class FormUrlEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(FormUrlEncodeTest, EncodesWindows1250BytesInLowerCaseHex)
{
    EXPECT_EQ(formUrlEncode(GetParam().input), GetParam().expected);
}

// Characters outside letters, digits and !$'()*-.@_ are escaped here, so even the link's colons
// and slashes become escapes.
INSTANTIATE_TEST_SUITE_P(Cases, FormUrlEncodeTest,
                         ::testing::Values(EncodeCase{"Link", "http://g.example:8080/galeriam/a.jpg",
                                                      "http%3a%2f%2fg.example%3a8080%2fgaleriam%2fa.jpg"},
                                           EncodeCase{"SpaceAsPlus", "a b", "a+b"},
                                           EncodeCase{"UnreservedKept", "Az09!$'()*-.@_", "Az09!$'()*-.@_"},
                                           EncodeCase{"PolishAsCp1250", "żółw", "%bf%f3%b3w"},
                                           EncodeCase{"Reserved", "&=+%~", "%26%3d%2b%25%7e"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TextFromBytes, KeepsUtf8AndReadsOtherBytesAsWindows1250)
{
    EXPECT_EQ(textFromBytes("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"), "zażółć");
    EXPECT_EQ(textFromBytes("za\xBF\xF3\xB3\xE6"), "zażółć");
    // A leading UTF-8 byte order mark is dropped from the decoded text.
    EXPECT_EQ(textFromBytes("\xEF\xBB\xBF<html>"), "<html>");
    // A lone lead byte with nothing after it is not valid UTF-8.
    EXPECT_FALSE(isValidUtf8("\xC5"));
}

} // namespace
} // namespace velano::sharing
