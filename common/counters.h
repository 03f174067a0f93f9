#pragma once

#include <functional>
#include <string>

namespace velano {

class IniDocument;

// The print and paper counts in "config.ini". Each update is one read-modify-write under
// the file's lock, so the booth and the print helper never lose a count.
// The booth passes its AddLog so the counts are logged; the print helper passes nothing.
class UsageCounters {
public:
    using LogHook = std::function<void(const std::string &)>;
    explicit UsageCounters(LogHook log = {});

    // Booth start: the since-start counts go back to 0, the day's amount on a new day.
    // Returns false when no paper is left (the booth then shows status 1).
    bool ResetStartCounters();
    // "countwyd" += sheets, when sheets > 0.
    void AddSheetsSinceStart(int sheets);
    // The day's, total and paper counts after a good print; true while paper remains.
    // When another program holds the settings' lock past the wait, the sheets are kept
    // beside the settings and added by the next count of any program (both calls), and
    // the log says so.
    bool CountSheets(int sheets);
    // "licznik" (product "Tomsel", default 700); text that is not a number counts as 0.
    int PaperLeft();

private:
    // The day's, total and paper counts of sheets, in the write under way.
    static void countSheetsNow(IniDocument &doc, int sheets, int &day, int &total, int &paper);
    // Sheets owed by counts that found the lock held too long, in the write under way.
    static void countOwedSinceStart(IniDocument &doc, int sheets);
    static void countOwedSheets(IniDocument &doc, int sheets);
    // A stored count; an empty value reads as fallback, a number past the int limits as
    // the limit and other text as 0, the last two logged.
    static int count(const IniDocument &doc, const std::string &section, const std::string &key,
                     const std::string &fallback = "0");
    static int saturatingAdd(int value, int delta);
    void log(const std::string &line);

    LogHook m_log;
};

} // namespace velano
