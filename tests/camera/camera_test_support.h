#pragma once

#include "canon.h"
#include "eds/eds_simulator.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velano::testing {

// Runs the thread's Qt events until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

// A temporary installation with the simulated camera (small pictures, short delay) and a
// driver whose events are written down in the order they fire.
class SimulatedCameraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Replaces the simulator's script; call before makeDriver().
    void script(const eds::simulator::Script &s);
    eds::simulator::Script smallScript() const;
    TCanon &makeDriver();
    std::string shotFolder() const;
    std::string logText() const;

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TCanon> m_canon;
    std::vector<std::string> m_events; // "connect:1", "new:<path>", "progress:<n>", "after", "params"
};

} // namespace velano::testing
