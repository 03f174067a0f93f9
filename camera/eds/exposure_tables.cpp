/*
 * Holds the ISO and shutter-speed tables as file-local arrays, publishes them as spans, and offers
 * three look-ups over any such table. findByCode and codeByName scan from the end, so where two
 * rows share a code or a name the later row wins. indexByCode falls back to the table's last
 * index, which in both tables is the Unknown row.
 */
#include "exposure_tables.h"

namespace velano {
namespace {

// Codes rise with the ISO value. The Unknown row must stay last, since indexByCode falls back to
// the final index.
const TPropList kIso[] = {
    {"6", 0x28},    {"12", 0x30},   {"25", 0x38},   {"50", 0x40},   {"100", 0x48},
    {"125", 0x4B},  {"160", 0x4D},  {"200", 0x50},  {"250", 0x53},  {"320", 0x55},
    {"400", 0x58},  {"500", 0x5B},  {"640", 0x5D},  {"800", 0x60},  {"1000", 0x63},
    {"1250", 0x65}, {"1600", 0x68}, {"3200", 0x70}, {"6400", 0x78}, {"Unknown", 0xFFFFFFFF},
};

// The camera's shutter-speed display: a double quote parts whole seconds from tenths
// (0"5 is half a second), plain numbers are fractions (125 is 1/125 s). The one-third and
// one-half stops of a speed share a name.
const TPropList kTv[] = {
    {"Bulb", 0x0C}, {"30\"", 0x10}, {"25\"", 0x13}, {"20\"", 0x14}, {"20\"", 0x15},
    {"15\"", 0x18}, {"13\"", 0x1B}, {"10\"", 0x1C}, {"10\"", 0x1D}, {" 8\"", 0x20},
    {"6\"", 0x23},  {"6\"", 0x24},  {"5\"", 0x25},  {"4\"", 0x28},  {"3\"2", 0x2B},
    {"3\"", 0x2C},  {"2\"5", 0x2D}, {"2\"", 0x30},  {"1\"6", 0x33}, {"1\"5", 0x34},
    {"1\"3", 0x35}, {"1\"", 0x38},  {"0\"8", 0x3B}, {"0\"7", 0x3C}, {"0\"6", 0x3D},
    {"0\"5", 0x40}, {"0\"4", 0x43}, {"0\"3", 0x44}, {"0\"3", 0x45}, {"4", 0x48},
    {"5", 0x4B},    {"6", 0x4C},    {"6", 0x4D},    {"8", 0x50},    {"10", 0x53},
    {"10", 0x54},   {"13", 0x55},   {"15", 0x58},   {"20", 0x5B},   {"20", 0x5C},
    {"25", 0x5D},   {"30", 0x60},   {"40", 0x63},   {"45", 0x64},   {"50", 0x65},
    {"60", 0x68},   {"80", 0x6B},   {"90", 0x6C},   {"100", 0x6D},  {"125", 0x70},
    {"160", 0x73},  {"180", 0x74},  {"200", 0x75},  {"250", 0x78},  {"320", 0x7B},
    {"350", 0x7C},  {"400", 0x7D},  {"500", 0x80},  {"640", 0x83},  {"750", 0x84},
    {"800", 0x85},  {"1000", 0x88}, {"1250", 0x8B}, {"1500", 0x8C}, {"1600", 0x8D},
    {"2000", 0x90}, {"2500", 0x93}, {"3000", 0x94}, {"3200", 0x95}, {"4000", 0x98},
    {"5000", 0x9B}, {"6000", 0x9C}, {"6400", 0x9D}, {"8000", 0xA0}, {"Unknown", 0xFFFFFFFF},
};

} // namespace

// The spans view the arrays in place, so their sizes follow the initialisers; the row counts noted
// in the header are comments only and must be kept in step by hand.
const std::span<const TPropList> IsoNames{kIso};
const std::span<const TPropList> TvNames{kTv};

std::optional<size_t> findByCode(std::span<const TPropList> table, uint32_t code)
{
    // Counting down with i-- > 0 visits size()-1 down to 0 and stops without wrapping; on an empty
    // table the body never runs.
    for (size_t i = table.size(); i-- > 0;)
        if (table[i].Code == code)
            return i;
    return std::nullopt;
}

size_t indexByCode(std::span<const TPropList> table, uint32_t code)
{
    // An unlisted code takes the last index: ISO code 0x99 is not in the table, so the answer is
    // 19, the Unknown row.
    return findByCode(table, code).value_or(table.size() - 1);
}

std::optional<uint32_t> codeByName(std::span<const TPropList> table, const std::string &name)
{
    // Names compare exactly, so the Tv row " 8\"" with its leading space is not found by "8\"".
    for (size_t i = table.size(); i-- > 0;)
        if (name == table[i].Name)
            return table[i].Code;
    return std::nullopt;
}

} // namespace velano
