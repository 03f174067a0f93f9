/*
 * Turns paper names and PPD text into sizes in hundredths of a millimetre, and matches papers to
 * sizes. paperSizeFromName lowers and strips a name, then reads it as a PWG size after its last
 * underscore, a PPD name in points, or a bare photo size; dimensions and ppdPoints both rest on
 * leadingNumber and hundredths. findPaperBySize picks the listed paper that differs least from a
 * size, within the allowances. ppdPageSizes pairs each "*PageSize" with the "*PaperDimension" of
 * the same name, and nameFromPpd uses those pairs to give size-only papers the PPD's name and
 * text.
 */
#include "printers_paper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace velano {
namespace {

constexpr int kBleedAllowance = 4000; // hundredths of a millimetre a paper may exceed the sheet by
// How far a paper may fall short of the sheet on a side, in hundredths of a millimetre (1 mm).
constexpr int kShortfallAllowance = 100;
// Sizes within half a millimetre of each other on both sides count as one page size in
// nameFromPpd.
constexpr int kSameSize = 50;

// Dropping every space and lowering case lets "4 x 6 In" parse like "4x6in".
std::string lowerWithoutSpaces(const std::string &text)
{
    std::string out;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A positive decimal number at the start of text; `used` tells how many characters.
std::optional<double> leadingNumber(const std::string &text, size_t &used)
{
    used = 0;
    // Only digits and dots are taken, so a sign, an exponent or a unit letter ends the number:
    // "104.99x162.56mm" gives used 6.
    while (used < text.size() && (std::isdigit(static_cast<unsigned char>(text[used])) || text[used] == '.'))
        ++used;
    if (used == 0)
        return std::nullopt;
    char *end = nullptr;
    const std::string digits = text.substr(0, used);
    const double value = std::strtod(digits.c_str(), &end);
    // strtod must use every taken character, so "1.2.3" (stopping at the second dot), "." and "0"
    // are all rejected.
    if (end != digits.c_str() + digits.size() || value <= 0)
        return std::nullopt;
    return value;
}

int hundredths(double value, double perUnit)
{
    // Rounds to the nearest hundredth: 4 inches × 2540 gives 10160, and 288 points × 2540/72 also
    // gives 10160.
    return static_cast<int>(std::lround(value * perUnit));
}

// "4x6", "4x6in", "10x15cm", "102x152mm", "104.99x162.56mm".
std::optional<PaperSize> dimensions(const std::string &text, bool bareMayBeInches)
{
    size_t used = 0;
    const std::optional<double> a = leadingNumber(text, used);
    if (!a || used >= text.size() || text[used] != 'x')
        return std::nullopt;
    const std::string rest = text.substr(used + 1);
    const std::optional<double> b = leadingNumber(rest, used);
    if (!b)
        return std::nullopt;
    // Whatever follows the second number must be exactly one of the units, so "4x6inch" gives
    // nothing.
    const std::string unit = rest.substr(used);
    double perUnit = 0;
    if (unit == "in")
        perUnit = 2540;
    else if (unit == "mm")
        perUnit = 100;
    else if (unit == "cm")
        perUnit = 1000;
    else if (unit.empty() && bareMayBeInches)
        perUnit = *a < 8 && *b < 8 ? 2540 : 1000;
    else
        return std::nullopt;
    // The numbers keep their written order, so "6x4" gives width 15240 and length 10160;
    // findPaperBySize compares either way round.
    return PaperSize{hundredths(*a, perUnit), hundredths(*b, perUnit)};
}

// "w288h432", "w288h432-div2": points.
std::optional<PaperSize> ppdPoints(const std::string &text)
{
    if (text.size() < 4 || text[0] != 'w')
        return std::nullopt;
    size_t used = 0;
    const std::optional<double> w = leadingNumber(text.substr(1), used);
    if (!w || 1 + used >= text.size() || text[1 + used] != 'h')
        return std::nullopt;
    const std::string rest = text.substr(2 + used);
    const std::optional<double> h = leadingNumber(rest, used);
    // After the height, only the end of the text or a "-" suffix may follow; "w288h432-div2" gives
    // the same size as "w288h432".
    if (!h || (used < rest.size() && rest[used] != '-'))
        return std::nullopt;
    return PaperSize{hundredths(*w, 2540.0 / 72), hundredths(*h, 2540.0 / 72)};
}

} // namespace

std::optional<PaperSize> paperSizeFromName(const std::string &name)
{
    const std::string text = lowerWithoutSpaces(name);
    if (text.empty())
        return std::nullopt;
    // A PWG name keeps its size after the last underscore ("na_index-4x6_4x6in" gives "4x6in"),
    // and that size needs a unit; a name with an underscore is never tried in the other forms.
    if (const size_t underscore = text.rfind('_'); underscore != std::string::npos)
        return dimensions(text.substr(underscore + 1), false);
    if (const std::optional<PaperSize> points = ppdPoints(text))
        return points;
    return dimensions(text, true);
}

const PaperInfo *findPaperBySize(const std::vector<PaperInfo> &papers, const PaperSize &size)
{
    // Comparing short side with short side and long with long makes orientation irrelevant.
    const int wantShort = std::min(size.width, size.length);
    const int wantLong = std::max(size.width, size.length);
    const PaperInfo *best = nullptr;
    int bestSpare = 0;
    for (const PaperInfo &paper : papers) {
        const int spareShort = std::min(paper.width, paper.length) - wantShort;
        const int spareLong = std::max(paper.width, paper.length) - wantLong;
        // Example: 5 x 7" (12700 × 17780) on a 16256 × 18423 paper spares 3556 and 643, both
        // within the allowances, so the paper qualifies with a spare of 4199.
        if (std::min(spareShort, spareLong) < -kShortfallAllowance || std::max(spareShort, spareLong) > kBleedAllowance)
            continue;
        // Shortfall counts like surplus. The strict comparison below keeps the earlier paper on a
        // tie.
        const int spare = std::abs(spareShort) + std::abs(spareLong);
        if (!best || spare < bestSpare) {
            best = &paper;
            bestSpare = spare;
        }
    }
    return best;
}

std::vector<PpdPageSize> ppdPageSizes(const std::string &ppd)
{
    // "*PageSize w288h432/4x6: ..." and "*PaperDimension w288h432/4x6: "297.600 460.800"".
    struct Named {
        std::string name, text;
    };
    // The key runs from the keyword to the first colon, or to the line's end when there is none;
    // it splits at its first slash, and without a slash the text stays empty.
    auto nameAndText = [](const std::string &line, size_t from) {
        const size_t colon = line.find(':', from);
        std::string key = line.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        Named named;
        const size_t slash = key.find('/');
        named.name = key.substr(0, slash);
        if (slash != std::string::npos)
            named.text = key.substr(slash + 1);
        return named;
    };
    std::vector<PpdPageSize> sizes;
    std::vector<Named> pageNames;
    std::vector<std::pair<std::string, PaperSize>> dimensionsByName;
    std::istringstream lines(ppd);
    const std::string pageSize = "*PageSize ";
    const std::string paperDimension = "*PaperDimension ";
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests whether the line starts with the keyword.
        if (line.rfind(pageSize, 0) == 0) {
            pageNames.push_back(nameAndText(line, pageSize.size()));
        } else if (line.rfind(paperDimension, 0) == 0) {
            const Named named = nameAndText(line, paperDimension.size());
            const size_t quote = line.find('"');
            if (quote == std::string::npos)
                continue;
            std::istringstream numbers(line.substr(quote + 1));
            double width = 0, length = 0;
            // The two numbers after the first quote are width and length in points; a line with
            // unreadable or non-positive numbers adds nothing.
            if (numbers >> width >> length && width > 0 && length > 0)
                dimensionsByName.emplace_back(
                    named.name, PaperSize{hundredths(width, 2540.0 / 72), hundredths(length, 2540.0 / 72)});
        }
    }
    // Results follow the "*PageSize" order, and take the first dimension given for the name.
    for (const Named &page : pageNames) {
        const auto dimension = std::find_if(dimensionsByName.begin(), dimensionsByName.end(),
                                            [&](const auto &entry) { return entry.first == page.name; });
        if (dimension != dimensionsByName.end())
            sizes.push_back({page.name, page.text, dimension->second});
    }
    return sizes;
}

void nameFromPpd(std::vector<PaperInfo> &papers, const std::vector<PpdPageSize> &pageSizes)
{
    // Several page sizes may share a paper (a 2 x 6" strip cut from the 4 x 6" paper):
    // the one whose name says the size nearest the paper's is its name.
    const auto misfit = [](const PpdPageSize &page) {
        const std::optional<PaperSize> said = paperSizeFromName(page.name);
        return said ? std::abs(said->width - page.size.width) + std::abs(said->length - page.size.length)
                    : std::numeric_limits<int>::max();
    };
    for (PaperInfo &paper : papers) {
        // A standard paper keeps the names it has; one listed by its size only is named.
        const bool sizeOnly = paper.pwgName.rfind("custom_", 0) == 0;
        if (!sizeOnly && !paper.ppdName.empty())
            continue;
        const PpdPageSize *match = nullptr;
        // Of equal misfits, the first listed page size stays.
        for (const PpdPageSize &page : pageSizes)
            if (std::abs(page.size.width - paper.width) <= kSameSize &&
                std::abs(page.size.length - paper.length) <= kSameSize && (!match || misfit(page) < misfit(*match)))
                match = &page;
        if (!match)
            continue;
        paper.ppdName = match->name;
        // The text replaces the name of a size-only paper, and otherwise only fills an empty one;
        // an empty text never overwrites.
        if (!match->text.empty() && (sizeOnly || paper.localizedName.empty()))
            paper.localizedName = match->text;
    }
}

} // namespace velano
