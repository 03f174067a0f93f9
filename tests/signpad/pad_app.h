#pragma once

namespace velano::testing {

// The one application object of a test run, created on first use: the pad's own
// application class, so its error handler is under test too. Offscreen unless the
// environment chose a platform.
void ensurePadApplication();

} // namespace velano::testing
