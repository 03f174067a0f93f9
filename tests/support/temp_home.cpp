/*
 * Creates a unique root with mkdtemp. The program folder goes at root/home and the registry at
 * root/registry, and VELANO_HOME and VELANO_REGISTRY_DIR point to them. The destructor unsets both
 * variables, resets the registry and clock again, and removes the whole tree. read and write take
 * paths relative to the program folder.
 */
#include "support/temp_home.h"

#include "atomic_file.h"
#include "clock.h"
#include "registry.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velano::testing {
namespace fs = std::filesystem;

TempHome::TempHome()
{
    std::string pattern = (fs::temp_directory_path() / "velano-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    fs::create_directories(home());
    setenv("VELANO_HOME", home().c_str(), 1);
    setenv("VELANO_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
    setRegistry(nullptr);
    setClock(nullptr);
}

TempHome::~TempHome()
{
    unsetenv("VELANO_HOME");
    unsetenv("VELANO_REGISTRY_DIR");
    setRegistry(nullptr);
    setClock(nullptr);
    std::error_code ec;
    // Gives the owner full rights on the root again so remove_all can enter folders a test made
    // unreadable; error codes keep the destructor from throwing.
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_root, ec);
}

std::string TempHome::read(const std::string &relative) const
{
    return readFileBytes(file(relative));
}

void TempHome::write(const std::string &relative, const std::string &bytes) const
{
    const fs::path path = file(relative);
    // Parent folders are created first, and binary mode writes the bytes unchanged, CRLF included.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace velano::testing
