#pragma once

#include <string>

namespace velano {

// The operator's quota of sheets, kept scrambled in the registry (product "Velano"):
// "opcje01" = "max" + limit + "print", "opcje02" = "max1on" when the limit is on,
// "opcje03" = "max" + sheets printed against it + "print".

// The number inside such a value: the first three characters dropped, cut before the
// first "p"; text that is not a number gives 0.
int numberInMaxValue(const std::string &value);

struct PrintLimit {
    bool on = false;
    int limit = 0;
    int count = 0;
    bool reached() const { return on && count >= limit; }
};

PrintLimit readPrintLimit();

// After a good print: "opcje03" advances by prints. Returns the value it held before
// (the booth logs it) and whether the limit is now reached.
struct PrintLimitUpdate {
    std::string before;
    int count = 0;
    bool reached = false;
};
PrintLimitUpdate addPrintsToLimit(int prints, int limit);

// Program start: true (and the log line) when the limit is on and used up.
bool printLimitBlocksAtStart();

// The largest number of copies the copies page may offer: "Copies_max" lowered to what
// the limit still allows while it is on.
int copiesAllowedByLimit(int copiesMax);

} // namespace velano
