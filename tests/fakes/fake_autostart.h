#pragma once

#include "autostart.h"

#include <string>
#include <vector>

namespace velano::testing {

// An autostart layer that records the requests and answers with a chosen result.
class FakeAutostart final : public Autostart {
public:
    struct Request {
        std::string name;
        std::string program;
        std::vector<std::string> arguments;
        bool remove = false;
        bool machineWide = false;
    };

    bool setEntry(const std::string &name, const std::string &program, const std::vector<std::string> &arguments,
                  bool remove, bool machineWide) override
    {
        requests.push_back({name, program, arguments, remove, machineWide});
        return result;
    }

    bool result = true;
    std::vector<Request> requests;
};

} // namespace velano::testing
