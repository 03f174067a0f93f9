#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velano::booth {

// A rectangle a page reports in its own pixels (left, top, width, height).
struct PageArea {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PageArea &) const = default;
};

// What the booth knows about the current visit. The flow is its only writer; the
// devices read it through the requests the flow hands them.
struct VisitState {
    int PageIndex = 1;                    // the booth's own idea of the current page
    int StartPage = 1;                    // 1 (StartAnimation) or 2 (SelectPattern)
    std::vector<std::string> PatternList; // thumbnails of the active patterns, as listed
    std::string SelectedFrame;            // thumbnail path of the chosen pattern
    bool Greyscale = false;               // the guest chose black-and-white
    int ShotCount = 0;                    // photo slots of the chosen pattern
    int ShotNumber = 1;                   // 1-based current shot
    int PhotoNumber = 0;                  // names and indexes the captured photos
    std::vector<std::string> Photos;      // indexed by PhotoNumber (entry 0 unused)
    bool ShotsDone = false;
    int EditIndex = 0;     // next photo to edit
    int PhotoOnEdit = 0;   // photo on screen (0 = none)
    bool SignPage = false; // this visit shows the signature page
    bool SignatureRunning = false;
    std::optional<PageArea> SignArea; // where the signature page wants the pad, if it said
    int Copies = 1;
    int PrintStarted = 0;          // 0 until printing started for this finished photo
    bool PrintedThisVisit = false; // a print job ran in this visit (the thank-you page says so)
    std::string PrintNotice;       // the thank-you page's word about a sheet printed again later
    int ActionPage = 0;
    std::string ShareAddress, SharePassword;
    std::string PrintFile;      // archive path of the finished photo
    std::string MakeFinishUrl;  // finishing page last loaded before the photo was ready
    bool Busy = false;          // a capture or print job runs
    bool NextRequested = false; // GoToNextPage arrived while Busy
    std::string DeferredUrl;    // last notification that arrived while Busy
    int TimeOutTicks = 0;
    int StatusCode = 0;

    bool PrintBusy = false;                  // a print runs
    int SendsRunning = 0;                    // sends asked for and not finished
    bool Composing = false;                  // a composition started by TimerPrpare runs
    bool GateOpen = false;                   // the password gate is showing
    std::string CurrentUrl;                  // the page the booth believes is shown
    std::string CurrentPageName;             // page part of the last notification handled
    int CopiesMax = 5;                       // "Copies_max", lowered by the print limit
    std::vector<std::string> IconCategories; // icon category folders, by position

    // The photo path of an entry; "" when there is none.
    std::string photo(int number) const
    {
        return number >= 0 && number < static_cast<int>(Photos.size()) ? Photos[number] : std::string();
    }
    void setPhoto(int number, const std::string &path)
    {
        if (number < 0)
            return;
        if (number >= static_cast<int>(Photos.size()))
            Photos.resize(number + 1);
        Photos[number] = path;
    }
};

} // namespace velano::booth
