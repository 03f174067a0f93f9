#pragma once

// Shared by the fuzz targets: a private program folder for the run, and the input
// written to a file there for the readers that take a path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace velano::fuzz {

// Created once per process and made the program folder (VELANO_HOME).
inline const std::filesystem::path &home()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velano-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        setenv("VELANO_HOME", pattern.c_str(), 1);
        std::filesystem::create_directories(std::filesystem::path(pattern) / "tmp");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline std::string writeInput(const std::string &name, const uint8_t *data, size_t size)
{
    const std::filesystem::path path = home() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    return path.string();
}

} // namespace velano::fuzz
