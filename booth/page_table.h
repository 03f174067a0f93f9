#pragma once

#include <string>
#include <string_view>

namespace velano::booth {

// The 22 guest pages with their fixed indexes. Index 0 and anything above 22 name no page.
inline constexpr int kPageCount = 22;

enum Page : int {
    StartAnimation = 1,
    SelectPattern = 2,
    PrepareToPhotos = 3,
    StartPhotos = 4,
    CountDown = 5,
    TakePhoto = 6,
    SignFinishPhoto = 7,
    MakeFinishPhoto = 8,
    AcceptFinishPhoto = 9,
    PrintFinishPhoto = 10,
    ThankYou = 11,
    TimeOut = 12,
    SetCopies = 13,
    SelectAction = 14,
    PrepareEmail = 15,
    PrepareFacebook = 16,
    PrepareSms = 17,
    SendEmail = 18,
    SendFacebook = 19,
    SendSms = 20,
    SendWww = 21,
    EditFinishPhoto = 22,
};

// The page's name as the table spells it; "" for an index outside 1..22.
std::string pageName(int index);
// The index of a name compared without regard to case; 0 when no page has it.
int pageIndexOf(std::string_view name);
// The table's spelling of a name given in any case; the name itself when no page has it.
std::string canonicalPageName(std::string_view name);
// The first page name, in index order, that occurs anywhere in the URL (case-sensitive,
// as the pages spell their own file names); "" when none does.
std::string pageFromUrl(std::string_view url);

} // namespace velano::booth
