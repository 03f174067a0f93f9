/*
 * Maps the 22 guest pages between their fixed indexes and their names through a single table.
 * Names are looked up without regard to case, and a name can also be found inside a URL.
 */
#include "page_table.h"

#include "text.h"

#include <array>

namespace velano::booth {
namespace {

// Slot 0 is blank, so each Page value indexes its own name directly.
constexpr std::array<const char *, kPageCount + 1> kNames = {
    "",          "StartAnimation",  "SelectPattern",   "PrepareToPhotos",   "StartPhotos",      "CountDown",
    "TakePhoto", "SignFinishPhoto", "MakeFinishPhoto", "AcceptFinishPhoto", "PrintFinishPhoto", "ThankYou",
    "TimeOut",   "SetCopies",       "SelectAction",    "PrepareEmail",      "PrepareFacebook",  "PrepareSms",
    "SendEmail", "SendFacebook",    "SendSms",         "SendWww",           "EditFinishPhoto",
};

} // namespace

std::string pageName(int index)
{
    if (index < 1 || index > kPageCount)
        return {};
    return kNames[index];
}

// The scan starts at 1, so the blank slot 0 never matches and an empty name gives 0.
int pageIndexOf(std::string_view name)
{
    for (int i = 1; i <= kPageCount; ++i)
        if (equalsNoCase(name, kNames[i]))
            return i;
    return 0;
}

std::string canonicalPageName(std::string_view name)
{
    const int index = pageIndexOf(name);
    return index ? std::string(kNames[index]) : std::string(name);
}

std::string pageFromUrl(std::string_view url)
{
    for (int i = 1; i <= kPageCount; ++i)
        if (url.find(kNames[i]) != std::string_view::npos)
            return kNames[i];
    return {};
}

} // namespace velano::booth
