#include "counters.h"

#include "atomic_file.h"
#include "clock.h"
#include "inifile.h"
#include "paths.h"
#include "settings.h"
#include "log.h"
#include "text.h"

#include <charconv>
#include <climits>
#include <exception>
#include <mutex>
#include <utility>

namespace velano {
namespace {

const char *kPaper = "paperlicznik";
const char *kAmount = "Kwotalicznik";
const char *kPaperDefault = "700";

IniFile configIni()
{
    return IniFile(resolvePath("config.ini"));
}

int today()
{
    return windowsDayNumber(clock().now());
}

// Sheets a count could not write because another program held the settings' lock past
// the wait: the booth goes on, and they are added with this program's next count.
std::mutex g_owedMutex;
int g_owedSinceStart = 0;
int g_owedSheets = 0;

int takeOwed(int &owed)
{
    std::lock_guard guard(g_owedMutex);
    return std::exchange(owed, 0);
}

void owe(int &owed, int sheets, const FileLockTimeout &busy)
{
    {
        std::lock_guard guard(g_owedMutex);
        owed += sheets;
    }
    addtolog(std::string(busy.what()) + ": " + std::to_string(sheets) +
             " sheets not counted yet; they are added with the next count of this program");
}

} // namespace

UsageCounters::UsageCounters(LogHook log) : m_log(std::move(log)) {}

void UsageCounters::log(const std::string &line)
{
    if (m_log)
        m_log(line);
}

int UsageCounters::count(const IniDocument &doc, const std::string &section, const std::string &key,
                         const std::string &fallback)
{
    std::string text = trim(doc.value(section, key).value_or(""));
    if (text.empty())
        text = fallback;
    long long value = 0;
    const char *first = text.data() + (startsWith(text, "+") ? 1 : 0);
    const char *last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    const bool digits = ptr == last && first != last;
    if (digits && ec == std::errc() && value >= INT_MIN && value <= INT_MAX)
        return static_cast<int>(value);
    // A count past the limits stays at the limit rather than restarting; other text
    // counts as 0. Either way the operator finds the odd value in the log.
    const int result = !digits ? 0 : startsWith(text, "-") ? INT_MIN : INT_MAX;
    addtolog("Licznik [" + section + "] " + key + " = \"" + text + "\" odczytany jako " + std::to_string(result));
    return result;
}

int UsageCounters::saturatingAdd(int value, int delta)
{
    int sum = 0;
    if (__builtin_add_overflow(value, delta, &sum))
        return delta > 0 ? INT_MAX : INT_MIN;
    return sum;
}

int UsageCounters::add(const std::string &section, const std::string &key, int delta)
{
    int sum = 0;
    configIni().update([&](IniDocument &doc) {
        sum = saturatingAdd(count(doc, section, key), delta);
        doc.setValue(section, key, std::to_string(sum));
    });
    return sum;
}

bool UsageCounters::ResetStartCounters()
{
    IniFile ini = configIni();
    ini.update([](IniDocument &doc) {
        doc.setValue(kAmount, "countprg", "0");
        doc.setValue(kPaper, "countwyd", "0");
        const int day = today();
        if (parseInt(doc.value(kAmount, "day").value_or("0")) != day) {
            doc.setValue(kAmount, "day", std::to_string(day));
            doc.setValue(kAmount, "countday", "0");
            doc.setValue(kPaper, "countday", "0");
        }
    });
    return PaperLeft() >= 1;
}

void UsageCounters::AddSheetsSinceStart(int sheets)
{
    if (sheets <= 0)
        return;
    const int owed = takeOwed(g_owedSinceStart);
    int total = 0;
    try {
        total = add(kPaper, "countwyd", sheets + owed);
    } catch (const FileLockTimeout &busy) {
        owe(g_owedSinceStart, sheets + owed, busy);
        return;
    }
    log("Wydruk uruchom : " + std::to_string(total));
}

bool UsageCounters::CountSheets(int sheets)
{
    // The day's, total and paper counts of one sheet change in one write, so a kill
    // between them cannot leave them disagreeing.
    int day = 0;
    int total = 0;
    int paper = 0;
    const int owed = takeOwed(g_owedSheets);
    sheets += owed;
    try {
        countSheetsNow(sheets, day, total, paper);
    } catch (const FileLockTimeout &busy) {
        owe(g_owedSheets, sheets, busy);
        return PaperLeft() - sheets > 0;
    }
    log("Ilość zdjęć dzień : " + std::to_string(day));
    log("Ilość zdjęć razem : " + std::to_string(total));
    log("Stan papieru : " + std::to_string(paper));
    return paper > 0;
}

void UsageCounters::countSheetsNow(int sheets, int &day, int &total, int &paper)
{
    configIni().update([&](IniDocument &doc) {
        const int now = today();
        if (parseInt(doc.value(kPaper, "day").value_or("0")) != now) {
            doc.setValue(kPaper, "day", std::to_string(now));
            doc.setValue(kPaper, "countday", "0");
        }
        day = saturatingAdd(count(doc, kPaper, "countday"), sheets);
        doc.setValue(kPaper, "countday", std::to_string(day));
        total = saturatingAdd(count(doc, kPaper, "countglb"), sheets);
        doc.setValue(kPaper, "countglb", std::to_string(total));
        paper = saturatingAdd(count(doc, kOptions, "licznik", kPaperDefault), -sheets);
        doc.setValue(kOptions, "licznik", std::to_string(paper));
    });
}

int UsageCounters::PaperLeft()
{
    return parseInt(getfieldbyini("licznik", kPaperDefault, false, kOptions, true, kSisterProduct), 0);
}

} // namespace velano
