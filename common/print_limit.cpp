/*
 * Reads and advances the print quota kept in three scrambled registry values of the booth product.
 * Each read goes through getfieldbyini with the encoded and registry flags, so a missing value is
 * written back scrambled with its default. readPrintLimit decodes all three values, and both the
 * start check and the copies cap are derived from it; addPrintsToLimit rewrites only the counter.
 */
#include "print_limit.h"

#include "log.h"
#include "settings.h"
#include "text.h"

#include <algorithm>

namespace velano {
namespace {

std::string readLimitValue(const char *key, const char *defaultValue)
{
    return getfieldbyini(key, defaultValue, true, kOptions, true, kBoothProduct, true);
}

} // namespace

int numberInMaxValue(const std::string &value)
{
    // "max12print" drops "max" to leave "12print", is cut at the first "p" to "12", and gives 12;
    // a value of three characters or fewer leaves nothing to parse.
    std::string rest = value.size() > 3 ? value.substr(3) : std::string();
    if (const size_t p = rest.find('p'); p != std::string::npos)
        rest.resize(p);
    return parseInt(rest);
}

PrintLimit readPrintLimit()
{
    PrintLimit limit;
    limit.limit = numberInMaxValue(readLimitValue("opcje01", "max0print"));
    limit.on = readLimitValue("opcje02", "max0on") == "max1on";
    limit.count = numberInMaxValue(readLimitValue("opcje03", "max0print"));
    return limit;
}

PrintLimitUpdate addPrintsToLimit(int prints, int limit)
{
    PrintLimitUpdate update;
    update.before = readLimitValue("opcje03", "max0print");
    update.count = numberInMaxValue(update.before) + prints;
    setfieldbyini("opcje03", "max" + std::to_string(update.count) + "print", true, kOptions, true, kBoothProduct, true);
    // Whether the limit is on is not read here: the result depends only on the limit the caller
    // passes.
    update.reached = update.count >= limit;
    return update;
}

bool printLimitBlocksAtStart()
{
    if (!readPrintLimit().reached())
        return false;
    AddLog("Blokada wydruku - przekroczony linit wydruków", true);
    return true;
}

int copiesAllowedByLimit(int copiesMax)
{
    const PrintLimit limit = readPrintLimit();
    if (!limit.on)
        return copiesMax;
    // Example: limit 50, count 47 and copiesMax 5 give min(5, 3) = 3.
    return std::min(copiesMax, limit.limit - limit.count);
}

} // namespace velano
