#pragma once

#include "flow_settings.h"

namespace velano::booth {

// What the host reads and writes for the visit flow before it starts, in the booth's
// order: the start counters are reset, the settings read (missing keys written back),
// and the status texts read so that a fresh language file receives them.
struct FlowStart {
    FlowSettings settings;
    bool countersReset = true; // false when the counters could not be written (no paper)
    // false when "config.ini" cannot be read at all (far too large, a link loop): the
    // booth shows its configuration fault and runs on the defaults.
    bool settingsReadable = true;
};
FlowStart readFlowStart();

} // namespace velano::booth
