#pragma once

#include <memory>
#include <optional>
#include <string>

namespace velano {

// The two hives the system keeps per-user and machine-wide values in.
enum class RegistryHive { CurrentUser, LocalMachine };

// String values under keys such as "\Software\Corvel\Velano". On Linux each key is
// an INI file: $XDG_CONFIG_HOME/Corvel/<name>.ini for the current user and
// /etc/xdg/Corvel/<name>.ini for the machine; VELANO_REGISTRY_DIR replaces both roots
// (its sub-folders "user" and "machine") so tests and demos stay self-contained.
class Registry {
public:
    virtual ~Registry() = default;

    // nullopt when the key cannot be opened or created; "" when the value is absent.
    virtual std::optional<std::string> readString(RegistryHive hive, const std::string &key,
                                                  const std::string &name) = 0;
    // false when the key cannot be created or written (a read-only machine hive).
    virtual bool writeString(RegistryHive hive, const std::string &key, const std::string &name,
                             const std::string &value) = 0;
};

std::unique_ptr<Registry> makeRegistry();

// The INI file the real backend keeps a key in. Files it makes are 0600 (the values
// include the access code); an existing file keeps its mode.
std::string registryFile(RegistryHive hive, const std::string &key);

// The registry every settings call uses; tests may install a fake.
Registry &registry();
void setRegistry(std::unique_ptr<Registry> replacement);

} // namespace velano
