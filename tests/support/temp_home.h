#pragma once

#include <filesystem>
#include <string>

namespace velano::testing {

// A throw-away installation: VELANO_HOME and VELANO_REGISTRY_DIR point into a fresh
// temporary folder for the lifetime of the object, and the process-wide registry and
// clock are reset to their real backends.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    const std::filesystem::path &root() const { return m_root; }
    // The program folder ("<root>/home").
    std::filesystem::path home() const { return m_root / "home"; }
    std::filesystem::path file(const std::string &relative) const { return home() / relative; }

    std::string read(const std::string &relative) const;
    void write(const std::string &relative, const std::string &bytes) const;

private:
    std::filesystem::path m_root;
};

} // namespace velano::testing
