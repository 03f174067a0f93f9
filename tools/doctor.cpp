/*
 * Checks a booth installation and reports each finding as a DoctorLine with a level, a subject, a
 * text and, for warnings and failures, a suggested fix. Each check function appends its lines to
 * one Checklist. runDoctor runs the settings check first and, only when config.ini could be read,
 * the pattern, page, camera, printer and access-code checks. It then always checks the disk, log,
 * outbox and clock. formatDoctorLine turns a line into one text row for printing.
 */
#include "doctor.h"

#include "known_settings.h"

#include "atomic_file.h"
#include "camera_holder.h"
#include "counters.h"
#include "eds/eds.h"
#include "inifile.h"
#include "log.h"
#include "outbox.h"
#include "page_table.h"
#include "paths.h"
#include "pattern_library.h"
#include "print_limit.h"
#include "print_queues.h"
#include "printer_health.h"
#include "reprint_queue.h"
#include "printer_setup.h"
#include "printer_state.h"
#include "registry.h"
#include "secret_box.h"
#include "settings.h"
#include "text.h"
#include "video_capture.h"
#include "video_config.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace velano::tool {
namespace fs = std::filesystem;
using Level = DoctorLine::Level;

namespace {

// Collects lines in the order the checks add them; take moves them out, so it belongs at the end.
class Checklist {
public:
    void ok(const std::string &subject, const std::string &text) { m_lines.push_back({Level::Ok, subject, text, {}}); }
    void warn(const std::string &subject, const std::string &text, const std::string &fix)
    {
        m_lines.push_back({Level::Warn, subject, text, fix});
    }
    void fail(const std::string &subject, const std::string &text, const std::string &fix)
    {
        m_lines.push_back({Level::Fail, subject, text, fix});
    }
    std::vector<DoctorLine> take() { return std::move(m_lines); }

private:
    std::vector<DoctorLine> m_lines;
};

bool isWholeNumber(const std::string &text)
{
    const std::string t = trim(text);
    // A leading minus counts only when something follows, so "-" alone fails on the digit test. An
    // empty string fails, and so do "+5" and "1.0"; the length is not limited.
    size_t i = t.size() > 1 && t[0] == '-' ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9')
            return false;
    return true;
}

bool isDecimal(const std::string &text)
{
    std::string t = trim(text);
    // A comma is taken as the decimal point, so "2,5" passes. strtod must consume the whole
    // string, and an empty one is refused.
    std::replace(t.begin(), t.end(), ',', '.');
    char *end = nullptr;
    std::strtod(t.c_str(), &end);
    return !t.empty() && end && *end == '\0';
}

bool valueFits(SettingType type, const std::string &value)
{
    switch (type) {
    // Flags must be exactly 0 or 1, untrimmed. An empty integer is accepted, but an empty decimal
    // is not.
    case SettingType::Flag:
        return value == "0" || value == "1";
    case SettingType::Integer:
        return trim(value).empty() || isWholeNumber(value);
    case SettingType::Decimal:
        return isDecimal(value);
    case SettingType::Text:
        return true;
    }
    return true;
}

const char *typeWords(SettingType type)
{
    // Phrases that complete "is not ..." and "set KEY to ...".
    switch (type) {
    case SettingType::Flag:
        return "0 or 1";
    case SettingType::Integer:
        return "a whole number";
    case SettingType::Decimal:
        return "a number";
    case SettingType::Text:
        return "text";
    }
    return "";
}

// A settings file others may read gives its secrets away (the lock file holds none).
void checkPrivate(Checklist &list, const fs::path &file)
{
    struct stat info {};
    // Only the bit for other users counts: a file that cannot be stat'ed, or is readable just by
    // its group, gives no line.
    if (::stat(file.c_str(), &info) != 0 || (info.st_mode & S_IROTH) == 0)
        return;
    list.warn("settings", file.string() + " can be read by every user of this machine", "chmod 600 " + file.string());
}

bool checkSettings(Checklist &list)
{
    const fs::path file = resolvePath("config.ini");
    std::error_code ec;
    fs::path target;
    try {
        // writeTarget can throw for a config.ini that is neither a file nor a link to one. Its
        // result names the file whose folder and mode are checked below.
        target = writeTarget(file);
    } catch (const std::exception &e) {
        list.fail("settings", e.what(), "make " + file.string() + " a file, or a link to one");
        return false;
    }
    if (!fs::exists(file, ec)) {
        list.fail("settings", "no config.ini in " + programFolder(),
                  "save the settings once in the admin program, or run velano-tool demo-patterns for a demo");
        return false;
    }
    IniDocument config;
    try {
        config = IniFile(file).load();
    } catch (const IniFileTooLarge &e) {
        list.fail("settings", e.what(),
                  "restore config.ini from a backup, or save the settings again in the admin program");
        return false;
    } catch (const std::exception &e) {
        list.fail("settings", std::string("config.ini cannot be read: ") + e.what(),
                  "give the booth's user the right to read and write " + target.string());
        return false;
    }
    // The target's folder must be writable, not just the file. A failure here is reported, but the
    // checks go on, since the settings could be read.
    if (::access(target.parent_path().c_str(), W_OK) != 0)
        list.fail("settings", "config.ini cannot be written: " + target.parent_path().string() + " is not writable",
                  "give the booth's user the right to write in " + target.parent_path().string());
    checkPrivate(list, target);
    checkPrivate(list, secretKeyPath());
    checkPrivate(list, registryFile(RegistryHive::CurrentUser, productRegistryKey(kBoothProduct)));
    // Only [options] is checked. Each unknown key, with the nearest known name when there is one,
    // and each known key whose value does not fit its type adds a warning.
    const std::vector<std::string> keys = config.keys(kOptions);
    int problems = 0;
    for (const std::string &key : keys) {
        const std::string value = config.value(kOptions, key).value_or("");
        const std::optional<KnownSetting> known = findKnownOption(key);
        if (!known) {
            ++problems;
            const std::optional<std::string> near = closestKnownOption(key);
            list.warn("settings", "unknown key \"" + key + "\" in [options]: no program reads it",
                      near ? "did you mean \"" + *near + "\"? rename it in config.ini"
                           : "remove it from config.ini if it is a left-over");
        } else if (!valueFits(known->type, value)) {
            ++problems;
            list.warn("settings", std::string(known->key) + " = \"" + value + "\" is not " + typeWords(known->type),
                      std::string("set ") + known->key + " to " + typeWords(known->type) +
                          " (velano-tool ini set KEY VALUE)");
        }
    }
    // The ok line appears only when no key gave a warning; the file mode and folder lines do not
    // count.
    if (problems == 0)
        list.ok("settings", "config.ini readable; its " + std::to_string(keys.size()) +
                                " keys in [options] are known and of the right type");
    return true;
}

void checkPatterns(Checklist &list)
{
    using namespace imaging;
    int active = 0;
    for (const int n : ListEntries(kFrames)) {
        const PatternEntry entry = PatternEntry::load(kFrames, n);
        // Inactive entries are neither checked nor counted.
        if (!entry.active())
            continue;
        const std::string name = kFrames + std::to_string(n);
        bool good = true;
        // A blank name is skipped; any other must be a regular file under the frames folder.
        for (const std::string &file : {entry.overlayName(), entry.backgroundName()}) {
            if (trim(file).empty() || fs::is_regular_file(resolvePath(std::string(kFrames) + "/" + trim(file))))
                continue;
            good = false;
            list.fail("patterns", name + " names \"" + trim(file) + "\", which is not in FRAMES/",
                      "copy the file into FRAMES/ or choose another in the admin program's pattern editor");
        }
        if (const std::string logo = trim(entry.logoName());
            !logo.empty() && !fs::is_regular_file(resolvePath("patterns/" + logo))) {
            good = false;
            list.fail("patterns", name + " names the logo \"" + logo + "\", which is not in patterns/",
                      "copy the logo into patterns/ or remove it in the layout editor");
        }
        if (entry.slotCount() < 1) {
            good = false;
            list.fail("patterns", name + " has no photo slot: the booth leaves it off the guest's list",
                      "place at least one photo in the layout editor");
        }
        // An entry with several problems gives a line for each but counts once; only entries with
        // no problem count as active.
        active += good ? 1 : 0;
    }
    if (active == 0)
        list.fail("patterns", "no active pattern with its files: the booth shows \"Zła konfiguracja\"",
                  "switch a pattern on (ACTIVE=1) in the admin program, or run velano-tool demo-patterns");
    else
        list.ok("patterns",
                std::to_string(active) + " active pattern" + (active == 1 ? "" : "s") + " with their files");
}

void checkPages(Checklist &list)
{
    std::vector<std::string> missing;
    for (int i = 1; i <= booth::kPageCount; ++i)
        if (!fs::is_regular_file(resolvePath("patterns/" + booth::pageName(i) + ".html")))
            missing.push_back(booth::pageName(i));
    if (missing.empty()) {
        list.ok("pages", "all " + std::to_string(booth::kPageCount) + " guest pages in patterns/");
    } else {
        std::string names;
        for (const std::string &page : missing)
            names += (names.empty() ? "" : ", ") + page;
        list.fail("pages", "missing in patterns/: " + names,
                  "install the guest pages again (patterns/ of the package)");
    }
    // The skin defaults to "demo" and must be a folder under patterns/lang_pol/.
    const std::string skin = getoptionbyini("skin", "demo", false);
    if (fs::is_directory(resolvePath("patterns/lang_pol/" + skin)))
        list.ok("pages", "skin \"" + skin + "\" present");
    else
        list.fail("pages", "skin \"" + skin + "\" is not in patterns/lang_pol/",
                  "set skin to a folder of patterns/lang_pol (velano-tool ini set skin demo)");
}

// The demo's launcher starts the booth with the simulated camera unless VELANO_CAMERA says
// otherwise; the doctor checks the camera the booth will use.
bool demoLauncherChoosesSimulator()
{
    // An explicit VELANO_CAMERA wins, whatever the launcher says.
    if (std::getenv("VELANO_CAMERA"))
        return false;
    std::ifstream in(resolvePath("run-velano.sh"));
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Looks for the launcher's exact default line; a missing script reads as empty and gives
    // false.
    return text.find("VELANO_CAMERA=\"${VELANO_CAMERA-simulator}\"") != std::string::npos;
}

void checkCanon(Checklist &list)
{
    using namespace eds;
    if (demoLauncherChoosesSimulator())
        setenv("VELANO_CAMERA", "simulator", 1);
    int cameras = 0;
    std::string model;
    // count stays 0 when the list cannot be read, and only the first camera's description is read.
    // cameras reports the list size even if that read failed.
    if (EdsInitializeSDK() == EDS_ERR_OK) {
        EdsCameraListRef cameraList = nullptr;
        EdsUInt32 count = 0;
        if (EdsGetCameraList(&cameraList) == EDS_ERR_OK && EdsGetChildCount(cameraList, &count) == EDS_ERR_OK &&
            count > 0) {
            EdsCameraRef camera = nullptr;
            EdsDeviceInfo info{};
            if (EdsGetChildAtIndex(cameraList, 0, &camera) == EDS_ERR_OK &&
                EdsGetDeviceInfo(camera, &info) == EDS_ERR_OK)
                model = info.szDeviceDescription;
            EdsRelease(camera);
        }
        cameras = static_cast<int>(count);
        EdsRelease(cameraList);
        EdsTerminateSDK();
    }
    if (cameras > 0) {
        list.ok("camera", "Canon camera found: " + model);
        return;
    }
    // With no camera found, the advice depends on whether a desktop camera holder is found; if one
    // is, its own command to free the camera leads the fix.
    if (const auto holder = desktopCameraHolder())
        list.fail("camera",
                  "no Canon camera found; the desktop's camera volume monitor (gvfs) is running and claims it",
                  holder->freeCommand + ", then unplug and plug the camera");
    else
        list.fail("camera", "no Canon camera found (canon = 1)",
                  "connect the camera by USB, switch it on, add the booth's user to plugdev; or set canon 0 for a web "
                  "camera");
}

void checkWebCamera(Checklist &list)
{
    std::ifstream in(resolvePath("config.dat"), std::ios::binary);
    TGraphConfig config;
    // A missing or unreadable config.dat and a blank capture source give the same failure.
    if (!in || !config.LoadFromStream(in) || trim(config.VCapSource).empty()) {
        list.fail("camera", "no web camera chosen in config.dat (canon = 0)",
                  "choose the web camera on the admin program's camera page, or set canon 1 for a Canon");
        return;
    }
    TVideoCapture capture;
    // The chosen name must equal a present device's name exactly.
    for (const std::string &name : capture.VideoDeviceNames(true))
        if (name == config.VCapSource) {
            list.ok("camera", "web camera \"" + name + "\" present");
            return;
        }
    list.fail("camera", "the web camera \"" + config.VCapSource + "\" of config.dat is not connected",
              "connect it, or choose the connected one on the admin program's camera page (velano-tool video list)");
}

// The printer's ribbon or ink and the prints left, where it reports them: a warning at
// "printer_supply_warn" percent or less.
void checkSupplies(Checklist &list, const std::vector<PrinterSupply> &supplies, int mediaLeft)
{
    // A printer that reports neither supplies nor a media count gives no line at all.
    if (supplies.empty() && mediaLeft < 0)
        return;
    const int threshold =
        parseInt(getfieldbyini("printer_supply_warn", "10", false, kOptions, true, kSisterProduct), 10);
    std::string low;
    for (const PrinterSupply &supply : supplies)
        if (supply.level >= 0 && supply.level <= threshold)
            low += (low.empty() ? "" : ", ") + suppliesText({supply});
    if (low.empty())
        list.ok("supplies", suppliesLine(supplies, mediaLeft));
    else
        list.warn("supplies", low + " left", "have a new ribbon or ink at hand");
}

void checkPrinter(Checklist &list)
{
    const std::shared_ptr<Printers> printers = makeConfiguredPrinters();
    const std::string printer = printers->defaultPrinter();
    // With no default printer, health and supplies are skipped, but the sheet counter, reprint and
    // print-limit checks below still run.
    if (printer.empty()) {
        list.fail("printer", "no default printer: the booth shows \"Brak drukarki domyślnej\"",
                  "add the printer to CUPS and make it the default (lpadmin -d NAME)");
    } else {
        const std::unique_ptr<PrintQueues> queues = makePrintQueues();
        const booth::PrinterHealth health = booth::checkPrinterHealth(*printers, queues.get(), printer, false);
        // The text starts with a space to follow the colon; a zero state reads " ready".
        const std::string words = health.state ? PrinterStateText(health.state) : " ready";
        if (health.canPrint())
            list.ok("printer", "default printer \"" + printer + "\":" + words);
        else
            list.fail("printer", "default printer \"" + printer + "\" cannot print:" + words,
                      "load paper, clear the jam, close the door or switch it on; a stopped queue: cupsenable " +
                          printer);
        checkSupplies(list, health.supplies, health.mediaLeft);
    }
    const int paper = UsageCounters().PaperLeft();
    // The usage counter's sheets, separate from the printer's own media count: below 1 fails, 1 to
    // 19 warns, 20 or more is fine.
    if (paper < 1)
        list.fail("paper", "no sheets left (licznik " + std::to_string(paper) + ")",
                  "load paper, then velano-tool counters paper N");
    else if (paper < 20)
        list.warn("paper", std::to_string(paper) + " sheets left",
                  "load paper soon, then velano-tool counters paper N");
    else
        list.ok("paper", std::to_string(paper) + " sheets left");
    // Sheets the booth will print again once the printer is ready (it lists them while it runs).
    if (const int reprints = booth::ReprintQueue::pendingInFile())
        list.warn("printer", std::to_string(reprints) + " sheet(s) waiting to be printed again after an aborted job",
                  "make the printer ready (paper, ribbon, door): the booth prints them then");
    // A reached print limit is a failure even when paper and printer are fine.
    if (readPrintLimit().reached())
        list.fail("paper", "the print limit is used up: the booth shows the limit message",
                  "raise the limit or reset the count in the admin program");
}

void checkDisk(Checklist &list)
{
    const fs::path arc = resolvePath("arc");
    struct statvfs info {};
    // Measures arc/, or the program folder when arc/ does not exist.
    if (statvfs((fs::exists(arc) ? arc : fs::path(programFolder())).c_str(), &info) != 0) {
        list.warn("disk", "the free space for arc/ cannot be read", "check that the installation folder exists");
        return;
    }
    // f_bavail counts blocks free to ordinary users; 1,000,000 blocks of 4096 bytes give 3906 MB,
    // which passes both thresholds.
    const unsigned long long freeMb = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize / (1024 * 1024);
    const std::string text = std::to_string(freeMb) + " MB free for arc/";
    if (freeMb < 200)
        list.fail("disk", text, "move old pictures out of arc/ or free the disk");
    else if (freeMb < 2048)
        list.warn("disk", text, "move old pictures out of arc/ soon");
    else
        list.ok("disk", text);
}

// A line written now shows whether the booth's lines still reach logs/; a write that
// failed earlier in this run counts too.
void checkLog(Checklist &list)
{
    // Writing first makes a failure of this very line show up in the count.
    addtolog("velano-tool doctor");
    const LogFailures failures = logFailures();
    if (failures.count)
        list.fail("log", std::to_string(failures.count) + " line(s) not written: " + failures.lastReason,
                  "make logs/ in the installation folder a folder the booth's user can write");
    else
        list.ok("log", "logs/ takes new lines");
}

void checkAccessCode(Checklist &list)
{
    const std::string code = getfieldbyini("passd", "7259", true, kOptions, true, kBoothProduct, true);
    // A missing setting reads as the default too, so it also warns.
    if (code == "7259")
        list.warn("access", "the operator's access code is still the default",
                  "set your own in the admin program (Kod administracyjny)");
    else
        list.ok("access", "the operator's access code is not the default");
}

void checkClock(Checklist &list)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M %Z", &local);
    // tm_year counts from 1900; a year before the one in this test gives a warning.
    if (local.tm_year + 1900 < 2024)
        list.warn("clock", std::string("the clock reads ") + text,
                  "set the time (timedatectl set-ntp true) so that archive names and the switch-off time are right");
    else
        list.ok("clock", std::string("local time ") + text);
}

// Sends waiting for the network: a few are normal where the internet comes and goes; an
// unsure one (cut off mid-send) or one waiting for hours needs a look.
void checkOutbox(Checklist &list)
{
    const auto entries = sharing::Outbox::installed().list();
    const sharing::OutboxSummary summary = sharing::summarize(entries);
    const std::string text = "outbox " + sharing::describe(summary);
    const std::time_t now = std::time(nullptr);
    // An unsure send outranks age. Otherwise, a queue whose oldest entry has waited more than 3600
    // s (one hour) warns.
    if (summary.unsure)
        list.warn("outbox", text,
                  "check with the guest or the server whether it arrived, then velano-tool outbox retry ID or drop ID");
    else if (summary.count && now - summary.oldest > 3600)
        list.warn("outbox", text, "check the booth's internet connection and the mail and gallery settings");
    else
        list.ok("outbox", text);
}

} // namespace

std::vector<DoctorLine> runDoctor()
{
    Checklist list;
    // A false result means config.ini is missing or unreadable, and the checks that read settings
    // would only repeat that.
    if (checkSettings(list)) {
        checkPatterns(list);
        checkPages(list);
        // The canon option picks which camera check runs.
        if (isOn(getoptionbyini("canon", "1", false)))
            checkCanon(list);
        else
            checkWebCamera(list);
        checkPrinter(list);
        checkAccessCode(list);
    }
    checkDisk(list);
    checkLog(list);
    checkOutbox(list);
    checkClock(list);
    return list.take();
}

std::string formatDoctorLine(const DoctorLine &line)
{
    // Levels are four characters, padded with spaces, so the subjects line up, as in "WARN  disk:
    // 1500 MB free for arc/; fix: move old pictures out of arc/ soon".
    const char *level = line.level == Level::Ok ? "OK  " : line.level == Level::Warn ? "WARN" : "FAIL";
    std::string text = std::string(level) + "  " + line.subject + ": " + line.text;
    if (!line.fix.empty())
        text += "; fix: " + line.fix;
    return text + "\n";
}

} // namespace velano::tool
