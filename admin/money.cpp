/*
 * Turns money text into exact hundredths and back. parseExact reads the text as a signed integer
 * numerator over a power-of-ten denominator, and the two public readers divide it in integer
 * arithmetic, one rounding half up and one truncating, so no binary fraction is involved.
 * formatHundredths writes hundredths with a comma and two cent digits.
 */
#include "money.h"

#include "text.h"

#include <cctype>
#include <optional>

namespace velano::admin {
namespace {

// Nine whole and six fraction digits keep the numerator below 10^15, so 200 times it plus the
// denominator stays inside long long.
constexpr size_t kMaxWholeDigits = 9;
constexpr size_t kMaxFractionDigits = 6;

// The amount as numerator / 10^scale; nullopt for text that is not a decimal number.
struct Exact {
    long long numerator = 0;
    long long denominator = 1;
};

std::optional<Exact> parseExact(std::string_view text)
{
    const std::string t = trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    Exact exact;
    size_t whole = 0, fraction = 0;
    bool separator = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if ((c == ',' || c == '.') && !separator) {
            separator = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        if (separator) {
            if (++fraction > kMaxFractionDigits)
                continue; // digits beyond a millionth do not change hundredths
            exact.denominator *= 10;
        } else if (++whole > kMaxWholeDigits) {
            return std::nullopt;
        }
        exact.numerator = exact.numerator * 10 + (c - '0');
    }
    // Text without a single digit, such as "-" or ",", is rejected.
    if (whole + fraction == 0)
        return std::nullopt;
    if (negative)
        exact.numerator = -exact.numerator;
    return exact;
}

} // namespace

long long roundedHundredths(std::string_view amount)
{
    // E.g. "12,345" is 12345 over 1000, giving (2469000 + 1000) / 2000 = 1235; "-12,345" gives
    // -2468000 / 2000 = -1234.
    const auto exact = parseExact(amount);
    if (!exact)
        return 0;
    // (n / d * 100 + 0.5) truncated == (200 n + d) / (2 d) with division towards zero.
    return (200 * exact->numerator + exact->denominator) / (2 * exact->denominator);
}

long long truncatedHundredths(std::string_view amount)
{
    const auto exact = parseExact(amount);
    if (!exact)
        return 0;
    // E.g. "-1,239" gives -123900 / 1000 = -123, dropping the fraction towards zero.
    return 100 * exact->numerator / exact->denominator;
}

std::string formatHundredths(long long hundredths)
{
    const bool negative = hundredths < 0;
    // Negating in unsigned arithmetic keeps the lowest long long from overflowing.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
    std::string cents = std::to_string(magnitude % 100);
    // Single-digit cents get a leading zero: 905 becomes "9,05".
    if (cents.size() < 2)
        cents.insert(0, "0");
    return (negative ? "-" : "") + std::to_string(magnitude / 100) + "," + cents;
}

} // namespace velano::admin
