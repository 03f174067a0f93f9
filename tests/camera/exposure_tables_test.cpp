/*
 * Checks IsoNames and TvNames and their lookups. Each table ends in an "Unknown" row with code
 * 0xFFFFFFFF, and indexByCode returns that row's index for any code the table lacks. codeByName
 * maps a label back to its code, and where two rows share a label the tests expect the later row's
 * code. ShapeAndFallback covers sizes, order and uniqueness, and the parameterized suites trace
 * single rows in both directions.
 */
#include "eds/exposure_tables.h"

#include <gtest/gtest.h>

#include <set>

namespace velano {
namespace {

TEST(ExposureTables, ShapeAndFallback)
{
    // These counts include the fallback row, so adding or removing a row in either table means
    // changing them.
    ASSERT_EQ(IsoNames.size(), 20u);
    ASSERT_EQ(TvNames.size(), 75u);
    EXPECT_STREQ(IsoNames.back().Name, "Unknown");
    EXPECT_EQ(IsoNames.back().Code, 0xFFFFFFFFu);
    EXPECT_STREQ(TvNames.back().Name, "Unknown");
    EXPECT_EQ(TvNames.back().Code, 0xFFFFFFFFu);
    // The label for 0x20 starts with a space, so " 8\"" and "8\"" are different names; TvByName
    // confirms that "8\"" finds nothing.
    EXPECT_STREQ(TvNames[indexByCode(TvNames, 0x20)].Name, " 8\"");
    EXPECT_EQ(indexByCode(TvNames, 0x01), TvNames.size() - 1);
    EXPECT_EQ(indexByCode(IsoNames, 0x00), IsoNames.size() - 1); // auto ISO has no name
    // findByCode reports a missing code as false, while indexByCode falls back to the last row.
    EXPECT_FALSE(findByCode(IsoNames, 0x00));
    // Codes are unique and rising up to the fallback row.
    for (auto table : {IsoNames, TvNames}) {
        std::set<uint32_t> codes;
        // The condition i + 1 < size leaves out the fallback row, and unlike size() - 1 it cannot
        // wrap around on an empty table.
        for (size_t i = 0; i + 1 < table.size(); ++i) {
            // insert(...).second is false for a repeated code, and the streamed name shows which
            // row repeats it.
            EXPECT_TRUE(codes.insert(table[i].Code).second) << table[i].Name;
            if (i > 0) {
                EXPECT_LT(table[i - 1].Code, table[i].Code);
            }
        }
    }
}

struct CodeCase {
    uint32_t code;
    const char *name;
};

// gtest calls this overload to print the parameter in failure messages, so the code appears in
// decimal.
void PrintTo(const CodeCase &c, std::ostream *os)
{
    *os << c.code;
}

class TvByCode : public ::testing::TestWithParam<CodeCase> {};
TEST_P(TvByCode, Name)
{
    // Unknown codes resolve to the fallback index, so 0xA1, one above the highest listed code
    // 0xA0, expects "Unknown" just as 0xFFFFFFFF does.
    EXPECT_STREQ(TvNames[indexByCode(TvNames, GetParam().code)].Name, GetParam().name);
}
INSTANTIATE_TEST_SUITE_P(Rows, TvByCode,
                         ::testing::Values(CodeCase{0x0C, "Bulb"}, CodeCase{0x10, "30\""}, CodeCase{0x14, "20\""},
                                           CodeCase{0x2B, "3\"2"}, CodeCase{0x40, "0\"5"}, CodeCase{0x45, "0\"3"},
                                           CodeCase{0x48, "4"}, CodeCase{0x70, "125"}, CodeCase{0x84, "750"},
                                           CodeCase{0xA0, "8000"}, CodeCase{0xFFFFFFFF, "Unknown"},
                                           CodeCase{0xA1, "Unknown"}),
                         [](const auto &info) { return "Code" + std::to_string(info.param.code); });

struct NameCase {
    const char *name;
    std::optional<uint32_t> code;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '[' << c.name << ']';
}

class TvByName : public ::testing::TestWithParam<NameCase> {};
TEST_P(TvByName, LaterRowWins)
{
    // The lookup is case-sensitive and exact: "bulb", "" and "8\"" (without the leading space) all
    // give nullopt, while "20\"" gives 0x15 and not the earlier 0x14 that has the same label.
    EXPECT_EQ(codeByName(TvNames, GetParam().name), GetParam().code);
}
INSTANTIATE_TEST_SUITE_P(Rows, TvByName,
                         ::testing::Values(NameCase{"20\"", 0x15}, NameCase{"10\"", 0x1D}, NameCase{"6\"", 0x24},
                                           NameCase{"0\"3", 0x45}, NameCase{"6", 0x4D}, NameCase{"10", 0x54},
                                           NameCase{"20", 0x5C}, NameCase{"30\"", 0x10}, NameCase{" 8\"", 0x20},
                                           NameCase{"Unknown", 0xFFFFFFFF}, NameCase{"8\"", std::nullopt},
                                           NameCase{"bulb", std::nullopt}, NameCase{"", std::nullopt}),
                         [](const auto &info) { return "Row" + std::to_string(info.index); });

class IsoByName : public ::testing::TestWithParam<NameCase> {};
TEST_P(IsoByName, Code)
{
    EXPECT_EQ(codeByName(IsoNames, GetParam().name), GetParam().code);
}
INSTANTIATE_TEST_SUITE_P(Rows, IsoByName,
                         ::testing::Values(NameCase{"6", 0x28}, NameCase{"100", 0x48}, NameCase{"160", 0x4D},
                                           NameCase{"1600", 0x68}, NameCase{"6400", 0x78},
                                           NameCase{"Unknown", 0xFFFFFFFF}, NameCase{"Auto", std::nullopt},
                                           NameCase{"12800", std::nullopt}),
                         [](const auto &info) { return "Row" + std::to_string(info.index); });

} // namespace
} // namespace velano
