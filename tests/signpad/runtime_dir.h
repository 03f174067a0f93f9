/*
 * Swaps XDG_RUNTIME_DIR for a fresh mkdtemp folder while the object lives. The constructor records
 * any earlier value before overwriting it. The destructor puts that value back, or unsets the
 * variable when there was none, and then deletes the folder. Copying is deleted, so only one
 * object restores the variable and removes the folder.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace velano::testing {

// A private XDG_RUNTIME_DIR for the object's lifetime, so the pad's socket never meets
// another test run's pad.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir()
    {
        if (const char *old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        std::string pattern = (std::filesystem::temp_directory_path() / "velano-run-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern names the folder it
        // created.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
    }
    ~PrivateRuntimeDir()
    {
        if (m_old)
            setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(m_path, ec);
    }
    PrivateRuntimeDir(const PrivateRuntimeDir &) = delete;
    PrivateRuntimeDir &operator=(const PrivateRuntimeDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_old;
};

} // namespace velano::testing
