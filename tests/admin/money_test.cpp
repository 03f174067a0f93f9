/*
 * Checks that amount text, with a comma or a dot, turns into whole hundredths, once rounded and
 * once truncated, that malformed or too long text gives 0, and that hundredths print with two
 * decimals after a comma.
 */
#include "money.h"

#include <gtest/gtest.h>

namespace velano::admin {
namespace {

struct MoneyCase {
    const char *text;
    long long rounded;
    long long truncated;
};

class Money : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(Money, AmountsBecomeHundredthsWithoutBinaryRoundingErrors)
{
    EXPECT_EQ(roundedHundredths(GetParam().text), GetParam().rounded) << GetParam().text;
    EXPECT_EQ(truncatedHundredths(GetParam().text), GetParam().truncated) << GetParam().text;
}

// 1.005 gives 101 because the digits are taken as written; as a binary double the value sits just
// below 1.005.
INSTANTIATE_TEST_SUITE_P(Cases, Money,
                         ::testing::Values(MoneyCase{"12,345", 1235, 1234}, MoneyCase{"9,995", 1000, 999},
                                           MoneyCase{"1.005", 101, 100}, MoneyCase{"12,34", 1234, 1234},
                                           MoneyCase{" 9 ", 900, 900}, MoneyCase{",5", 50, 50},
                                           MoneyCase{"-1", -99, -100}, MoneyCase{"-0,001", 0, 0},
                                           MoneyCase{"0,01", 1, 1}, MoneyCase{"", 0, 0}, MoneyCase{"1,2,3", 0, 0},
                                           MoneyCase{"12a", 0, 0}, MoneyCase{"9999999999", 0, 0}));

TEST(MoneyFormat, ShowsTwoDecimalsWithAComma)
{
    EXPECT_EQ(formatHundredths(900), "9,00");
    EXPECT_EQ(formatHundredths(5), "0,05");
    EXPECT_EQ(formatHundredths(-150), "-1,50");
}

} // namespace
} // namespace velano::admin
