/*
 * Runs the start-up reads in the booth's order. A trial parse of "config.ini" comes first; if it
 * throws, the error is logged and the defaults are returned with settingsReadable false. Next the
 * start counters are reset, then the settings are loaded and the status texts read.
 */
#include "flow_start.h"

#include "atomic_file.h"
#include "counters.h"
#include "inifile.h"
#include "log.h"
#include "paths.h"
#include "status_texts.h"

namespace velano::booth {

FlowStart readFlowStart()
{
    FlowStart start;
    try {
        // Parsed only to prove the file can be read; the result is discarded.
        IniFile(resolvePath("config.ini")).document();
    } catch (const std::exception &error) {
        AddLog(error.what(), true);
        start.settingsReadable = false;
        return start;
    }
    try {
        // On a lock time-out, countersReset keeps its default.
        start.countersReset = UsageCounters([](const std::string &line) { AddLog(line, true); }).ResetStartCounters();
    } catch (const FileLockTimeout &busy) {
        // Another program holds the settings: the booth starts all the same.
        AddLog(busy.what(), true);
    }
    start.settings = FlowSettings::load();
    readStartupStatusTexts();
    return start;
}

} // namespace velano::booth
