#pragma once

#include "printers.h"

#include <optional>
#include <string>
#include <vector>

namespace velano {

// Paper sizes in hundredths of a millimetre, as PaperInfo holds them.
struct PaperSize {
    int width = 0;
    int length = 0;
};

// The size a paper name says, where it says one: a PWG name ("na_index-4x6_4x6in",
// "custom_104.99x162.56mm_104.99x162.56mm"), a PPD size name in points ("w288h432"), or
// a photo size as operators write it ("4x6", "6x4", "4x6in", "10x15", "10x15cm",
// "102x152mm"). A bare "AxB" is in inches when both numbers are below 8, else in
// centimetres (photo labs call 4 x 6 inches "10x15").
std::optional<PaperSize> paperSizeFromName(const std::string &name);

// The paper that holds a sheet of that size with the least to spare, either way round.
// Dye-sub drivers list their papers with a bleed added (a 4 x 6" paper of 104.99 x
// 162.56 mm) and print smaller sizes across their roll (5 x 7" on 162.56 x 184.23 mm), so
// a paper may be up to 40 mm larger on a side and 1 mm smaller; nullptr when none is.
const PaperInfo *findPaperBySize(const std::vector<PaperInfo> &papers, const PaperSize &size);

// One page size of a PPD: its name, its text and its paper dimension.
struct PpdPageSize {
    std::string name; // "w288h432"
    std::string text; // "4x6"
    PaperSize size;
};
// The "*PageSize" names and texts of a PPD with their "*PaperDimension", in the file's
// order; sizes without a dimension are left out.
std::vector<PpdPageSize> ppdPageSizes(const std::string &ppd);

// Gives each paper the name and text of the PPD page size of its dimensions (of several,
// the one whose name says the nearest size): a driver queue lists its papers by size ("custom_104.99x162.56mm_...",
// "105 x 163 mm"), while operators know them by the PPD's names ("w288h432", "4x6").
void nameFromPpd(std::vector<PaperInfo> &papers, const std::vector<PpdPageSize> &pageSizes);

} // namespace velano
