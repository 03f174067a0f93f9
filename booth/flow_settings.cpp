/*
 * Turns configuration keys into a FlowSettings value. Small helpers read each key with its default
 * text through getfieldbyini and turn the text into a switch (isOn) or a whole number (parseInt),
 * and load() fills every field in one fixed order. The print-limit keys go through a separate call
 * with extra arguments and hold texts of the form "max<n>print" or "max<n>on", which
 * maxValueNumber unwraps. readPrintsMade stays separate so the count can be read again later, as
 * the copies page data does.
 */
#include "flow_settings.h"

#include "settings.h"
#include "text.h"

namespace velano::booth {
namespace {

std::string option(const char *key, const char *defaultValue)
{
    return getfieldbyini(key, defaultValue);
}

bool flag(const char *key, const char *defaultValue)
{
    return isOn(option(key, defaultValue));
}

int number(const char *key, const char *defaultValue)
{
    return parseInt(option(key, defaultValue));
}

std::string limitValue(const char *key, const char *defaultValue)
{
    return getfieldbyini(key, defaultValue, true, kOptions, true, kBoothProduct, true);
}

} // namespace

int maxValueNumber(const std::string &stored)
{
    // Too short to hold the three-character prefix, so there is no number.
    if (stored.size() < 3)
        return 0;
    std::string inner = stored.substr(3);
    // For "max25print": dropping three characters leaves "25print", cutting at "p" leaves "25",
    // giving 25.
    const size_t p = inner.find('p');
    if (p != std::string::npos)
        inner.resize(p);
    return parseInt(inner);
}

int readPrintsMade()
{
    return maxValueNumber(limitValue("opcje03", "max0print"));
}

FlowSettings FlowSettings::load()
{
    FlowSettings s;
    s.showPodg = flag("showpodg", "0");
    s.delayOdlicz = number("delay_odlicz", "8");
    s.delayEmail = number("delay_email", "10");
    s.canon = flag("canon", "1");
    s.acceptFoto = flag("accept_foto", "0");
    s.timeUstaw = number("time_ustaw", "1");
    s.writeFotoo = flag("write_fotoo", "0");
    s.editPhoto = flag("EditPhoto", "0");
    s.wybColor = flag("wyb_color", "1");
    s.butStart = flag("but_start", "0");
    s.isEmail = flag("is_email", "0");
    s.isSms = flag("is_sms", "0");
    s.isWww = flag("is_www", "0");
    s.isFace = flag("is_face", "0");
    s.gotoStart = flag("goto_start", "0");
    s.timeOut = number("TimeOut", "180");
    s.timePrepare = number("TimePrepare", "5");
    s.copiesShow = flag("Copies_show", "0");
    s.copiesMax = number("Copies_max", "5");
    s.reboot = flag("reboot", "0");
    // Only an exact "0" hides the cursor; any other text leaves it shown.
    s.hideCursor = option("Cursor", "1") == "0";
    s.showMemoTrace = flag("showmemotrace", "0");
    s.printLimit = maxValueNumber(limitValue("opcje01", "max0print"));
    // An exact match of the whole stored text; any other value, the default included, leaves the
    // limit off.
    s.limitOn = limitValue("opcje02", "max0on") == "max1on";
    s.printsMade = readPrintsMade();
    s.butComOn = flag("ButComON", "0");
    // The empty default gives 0 when parsed.
    s.portComBut = number("PortComBut", "");
    s.startFilm = flag("StartFilm", "1");
    return s;
}

} // namespace velano::booth
