#pragma once

#include <string>

namespace velano::booth {

// The settings the visit flow and its timers read once at start-up ("options" of
// "config.ini"; a missing key is written back with its default). Switches hold the
// result of the exact-"1" test; numbers use 0 for text that is not one.
struct FlowSettings {
    bool startFilm = true;   // "StartFilm": start page StartAnimation, else SelectPattern
    int timeUstaw = 1;       // "time_ustaw": below 1 skips PrepareToPhotos
    int delayOdlicz = 8;     // "delay_odlicz": below 1 skips CountDown
    int delayEmail = 10;     // "delay_email": sending page wait (+3)
    bool butStart = false;   // "but_start": StartPhotos waits for a start press
    bool butComOn = false;   // "ButComON": physical start button
    int portComBut = 0;      // "PortComBut"
    bool gotoStart = false;  // "goto_start": DiscardPhoto returns to the start page
    bool acceptFoto = false; // "accept_foto": AcceptFinishPhoto is shown
    bool copiesShow = false; // "Copies_show": SetCopies is shown
    int copiesMax = 5;       // "Copies_max"
    bool editPhoto = false;  // "EditPhoto"
    bool wybColor = true;    // "wyb_color": the guest chooses colour or black-and-white
    bool isEmail = false, isSms = false, isWww = false, isFace = false;
    bool showPodg = false;   // "showpodg": live preview on CountDown
    int timeOut = 180;       // "TimeOut": inactivity seconds; below 3 disables
    int timePrepare = 5;     // "TimePrepare": seconds before composition starts
    bool writeFotoo = false; // "write_fotoo": signature page until a pattern says otherwise
    bool canon = true;       // "canon": Canon camera, else the web camera
    bool reboot = false;     // "reboot": the automatic switch-off restarts
    bool hideCursor = false; // "Cursor" "0"
    bool showMemoTrace = false;

    // Print limit (registry, encoded): "opcje01" "max<limit>print", "opcje02" "max1on".
    bool limitOn = false;
    int printLimit = 0;
    int printsMade = 0;

    bool sharingEnabled() const { return isEmail || isSms || isWww || isFace; }

    // Reads every key above (writing missing ones back), in start-up order.
    static FlowSettings load();
};

// The number inside a stored "max<n>print" / "max<n>on" value: the first three
// characters dropped, cut before the first "p"; 0 when that is not a number.
int maxValueNumber(const std::string &stored);
// Prints made against the limit, read afresh from the registry ("opcje03").
int readPrintsMade();

} // namespace velano::booth
