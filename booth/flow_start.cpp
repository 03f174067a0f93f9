#include "flow_start.h"

#include "counters.h"
#include "log.h"
#include "status_texts.h"

namespace velano::booth {

FlowStart readFlowStart()
{
    FlowStart start;
    start.countersReset = UsageCounters([](const std::string &line) { AddLog(line, true); }).ResetStartCounters();
    start.settings = FlowSettings::load();
    readStartupStatusTexts();
    return start;
}

} // namespace velano::booth
