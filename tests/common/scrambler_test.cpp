/*
 * Checks that scramble turns any text, even empty or 300 characters long, into uppercase hex that
 * unscramble turns back, and that malformed input unscrambles to an empty string.
 */
#include "scrambler.h"

#include <gtest/gtest.h>

#include <vector>

namespace velano {
namespace {

TEST(Scrambler, RoundTripsAnyTextAsHex)
{
    for (const std::string &value :
         std::vector<std::string>{"", "7259", "max100print", "Zażółć gęślą jaźń", std::string(300, 'x')}) {
        const std::string scrambled = scramble(value);
        EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(unscramble(scrambled), value);
    }
}

TEST(Scrambler, MalformedTextUnscramblesToEmpty)
{
    const std::string good = scramble("7259");
    std::string flipped = good;
    // Changing one hex digit of a valid result is enough to make unscramble return empty.
    flipped[8] = flipped[8] == '0' ? '1' : '0';
    for (const std::string &bad :
         std::vector<std::string>{"7259", "XYZ", good.substr(1), good + "0", flipped, "00000000"})
        EXPECT_EQ(unscramble(bad), "") << bad;
}

} // namespace
} // namespace velano
