#pragma once

#include "keyboard_layout.h"

#include <string>
#include <vector>

namespace velano::testing {

// A keyboard that records the layouts asked for; restore() puts back "operator".
class FakeKeyboardLayout final : public KeyboardLayout {
public:
    LayoutChange switchTo(const std::string &layout) override
    {
        layouts.push_back(layout);
        return {true, "keyboard layout " + layout};
    }
    LayoutChange restore() override
    {
        if (layouts.empty() || layouts.back() == "operator")
            return {};
        layouts.push_back("operator");
        return {true, "keyboard layout restored"};
    }

    std::vector<std::string> layouts;
};

} // namespace velano::testing
