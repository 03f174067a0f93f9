#pragma once

#include "registry.h"

#include <map>
#include <tuple>

namespace velano::testing {

// In-memory registry; a hive can be made unopenable or read-only to test failure paths.
class FakeRegistry final : public Registry {
public:
    std::optional<std::string> readString(RegistryHive hive, const std::string &key, const std::string &name) override
    {
        if (unopenable(hive))
            return std::nullopt;
        auto it = values.find({hive, key, name});
        return it == values.end() ? std::string() : it->second;
    }
    bool writeString(RegistryHive hive, const std::string &key, const std::string &name,
                     const std::string &value) override
    {
        if (unopenable(hive) || (hive == RegistryHive::LocalMachine && machineReadOnly))
            return false;
        values[{hive, key, name}] = value;
        return true;
    }

    std::map<std::tuple<RegistryHive, std::string, std::string>, std::string> values;
    bool machineUnopenable = false;
    bool machineReadOnly = false;

private:
    bool unopenable(RegistryHive hive) const { return hive == RegistryHive::LocalMachine && machineUnopenable; }
};

} // namespace velano::testing
