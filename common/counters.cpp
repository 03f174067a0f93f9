#include "counters.h"

#include "atomic_file.h"
#include "clock.h"
#include "inifile.h"
#include "paths.h"
#include "settings.h"
#include "log.h"
#include "text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <exception>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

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
// the wait are not lost: they are appended to "config.ini.owed" ("countwyd N" or
// "sheets N" lines) and added by the next count of any program (the print helper ends
// right after its count, so the booth's next count adds them). Appends of a short line
// are whole. A count takes the file while it holds the settings' lock: it renames it to a
// claim of its own, adds what the claims hold in the same write and removes them once
// that write is done; a claim left by a write that failed is taken by the next count.
const char *kOwedKind = "countwyd";
const char *kOwedSheets = "sheets";

fs::path owedFile()
{
    return writeTarget(resolvePath("config.ini")).string() + ".owed";
}

void owe(const char *kind, int sheets, const FileLockTimeout &busy)
{
    const std::string line = std::string(kind) + " " + std::to_string(sheets) + "\n";
    int fd = -1;
    try {
        fd = ::open(owedFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } catch (const std::exception &) {
    }
    const bool kept = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0)
        ::close(fd);
    addtolog(std::string(busy.what()) + ": " + std::to_string(sheets) +
             (kept ? " sheets not counted yet; they are added with the next count"
                   : " sheets not counted and not kept: " + std::string(std::strerror(errno))));
}

// What the claims owe; called with the settings' lock held.
struct Owed {
    int sinceStart = 0;
    int sheets = 0;
    std::vector<fs::path> claims;
};
Owed claimOwed()
{
    Owed owed;
    std::error_code error;
    const fs::path file = owedFile();
    const fs::path claim = file.string() + "." + std::to_string(::getpid());
    fs::rename(file, claim, error);
    const std::string prefix = file.filename().string() + ".";
    for (const auto &entry : fs::directory_iterator(file.parent_path(), error)) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0)
            continue;
        owed.claims.push_back(entry.path());
        for (const std::string &line : splitLines(readFileBytes(entry.path()))) {
            const size_t blank = line.find(' ');
            if (blank == std::string::npos)
                continue;
            const int sheets = std::max(0, parseInt(line.substr(blank + 1)));
            (line.compare(0, blank, kOwedKind) == 0 ? owed.sinceStart : owed.sheets) += sheets;
        }
    }
    return owed;
}

void dropClaims(const Owed &owed)
{
    std::error_code error;
    for (const fs::path &claim : owed.claims)
        fs::remove(claim, error);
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
    int total = 0;
    Owed owed;
    try {
        configIni().update([&](IniDocument &doc) {
            owed = claimOwed();
            total = saturatingAdd(count(doc, kPaper, "countwyd"), sheets + owed.sinceStart);
            doc.setValue(kPaper, "countwyd", std::to_string(total));
            countOwedSheets(doc, owed.sheets);
        });
    } catch (const FileLockTimeout &busy) {
        owe(kOwedKind, sheets, busy);
        return;
    }
    dropClaims(owed);
    log("Wydruk uruchom : " + std::to_string(total));
}

bool UsageCounters::CountSheets(int sheets)
{
    // The day's, total and paper counts of one sheet change in one write, so a kill
    // between them cannot leave them disagreeing.
    int day = 0;
    int total = 0;
    int paper = 0;
    Owed owed;
    try {
        configIni().update([&](IniDocument &doc) {
            owed = claimOwed();
            countOwedSinceStart(doc, owed.sinceStart);
            countSheetsNow(doc, sheets + owed.sheets, day, total, paper);
        });
    } catch (const FileLockTimeout &busy) {
        owe(kOwedSheets, sheets, busy);
        return PaperLeft() - sheets > 0;
    }
    dropClaims(owed);
    log("Ilość zdjęć dzień : " + std::to_string(day));
    log("Ilość zdjęć razem : " + std::to_string(total));
    log("Stan papieru : " + std::to_string(paper));
    return paper > 0;
}

void UsageCounters::countSheetsNow(IniDocument &doc, int sheets, int &day, int &total, int &paper)
{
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
}

void UsageCounters::countOwedSinceStart(IniDocument &doc, int sheets)
{
    if (sheets > 0)
        doc.setValue(kPaper, "countwyd", std::to_string(saturatingAdd(count(doc, kPaper, "countwyd"), sheets)));
}

void UsageCounters::countOwedSheets(IniDocument &doc, int sheets)
{
    int day = 0, total = 0, paper = 0;
    if (sheets > 0)
        countSheetsNow(doc, sheets, day, total, paper);
}

int UsageCounters::PaperLeft()
{
    return parseInt(getfieldbyini("licznik", kPaperDefault, false, kOptions, true, kSisterProduct), 0);
}

} // namespace velano
