#include "counters.h"

#include "atomic_file.h"
#include "clock.h"
#include "inifile.h"
#include "paths.h"
#include "settings.h"
#include "text.h"

namespace velano {
namespace {

const char *kPaper = "paperlicznik";
const char *kAmount = "Kwotalicznik";

IniFile configIni()
{
    return IniFile(resolvePath("config.ini"));
}

int today()
{
    return windowsDayNumber(clock().now());
}

} // namespace

UsageCounters::UsageCounters(LogHook log) : m_log(std::move(log)) {}

void UsageCounters::log(const std::string &line)
{
    if (m_log)
        m_log(line);
}

int UsageCounters::add(const std::string &section, const std::string &key, int delta)
{
    int sum = 0;
    configIni().update([&](IniDocument &doc) {
        sum = parseInt(doc.value(section, key).value_or("0")) + delta;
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
    const int total = add(kPaper, "countwyd", sheets);
    log("Wydruk uruchom : " + std::to_string(total));
}

bool UsageCounters::CountSheets(int sheets)
{
    IniFile ini = configIni();
    int day = 0;
    ini.update([&](IniDocument &doc) {
        const int now = today();
        if (parseInt(doc.value(kPaper, "day").value_or("0")) != now) {
            doc.setValue(kPaper, "day", std::to_string(now));
            doc.setValue(kPaper, "countday", "0");
        }
        day = parseInt(doc.value(kPaper, "countday").value_or("0")) + sheets;
        doc.setValue(kPaper, "countday", std::to_string(day));
    });
    log("Ilość zdjęć dzień : " + std::to_string(day));

    const int total = add(kPaper, "countglb", sheets);
    log("Ilość zdjęć razem : " + std::to_string(total));

    int paper = 0;
    {
        // The paper read (with its default written back) and the write are one cycle.
        FileLock lock(ini.path());
        paper = PaperLeft() - sheets;
        setfieldbyini("licznik", std::to_string(paper), false, kOptions, true, kSisterProduct);
    }
    log("Stan papieru : " + std::to_string(paper));
    return paper > 0;
}

int UsageCounters::PaperLeft()
{
    return parseInt(getfieldbyini("licznik", "700", false, kOptions, true, kSisterProduct), 0);
}

} // namespace velano
