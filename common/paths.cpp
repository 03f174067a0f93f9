/*
 * Maps program-relative names to real paths. The base is the program folder, taken from
 * VELANO_HOME or else from the running executable's folder. Names may use backslashes and any
 * letter case: each component is matched against existing entries without regard to case, and ".."
 * is refused. The file also covers folder creation, quiet removal and archive file names under
 * "arc".
 */
#include "paths.h"

#include "clock.h"
#include "text.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace velano {
namespace fs = std::filesystem;

std::string programFilePath()
{
    std::error_code ec;
    // Reads the Linux /proc link to the executable; any error yields an empty path rather than an
    // exception.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string programFolder()
{
    std::string folder;
    if (const char *home = std::getenv("VELANO_HOME"); home && *home)
        folder = home;
    else
        folder = fs::path(programFilePath()).parent_path().string();
    // The result always ends in '/', including when the environment value lacked one.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

fs::path resolvePathUnder(const fs::path &base, std::string_view relative)
{
    std::string rel = replaceAll(std::string(relative), "\\", "/");
    fs::path result = base;
    bool existing = true; // once a component is missing, no deeper one can exist
    size_t start = 0;
    // "<=" lets the text after the last slash, or a name with no slash, be handled as a final
    // component.
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos)
            end = rel.size();
        const std::string part = rel.substr(start, end - start);
        start = end + 1;
        // Skipping empty parts keeps a leading or doubled slash from making the path absolute and
        // dropping base.
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            throw std::invalid_argument("the path " + std::string(relative) + " climbs out of " + base.string());
        if (existing) {
            std::error_code ec;
            // The exact spelling is tried first; the directory is scanned only when it misses.
            if (!fs::exists(result / part, ec)) {
                bool found = false;
                // The first entry in directory order that matches without case wins. For
                // "Lang_Eng\defaults.txt" with an existing "lang_eng", the result uses "lang_eng".
                for (fs::directory_iterator it(result, ec), last; !ec && it != last; it.increment(ec)) {
                    const std::string name = it->path().filename().string();
                    if (equalsNoCase(name, part)) {
                        result /= name;
                        found = true;
                        break;
                    }
                }
                if (found)
                    continue;
                // After the first missing component, it and every later one are appended as given,
                // with no scan.
                existing = false;
            }
        }
        result /= part;
    }
    return result;
}

bool staysInside(std::string_view name)
{
    const std::string path = replaceAll(std::string(name), "\\", "/");
    // A leading slash and a drive prefix such as "C:" both count as leaving the folder.
    if (startsWith(path, "/") || (path.size() >= 2 && path[1] == ':'))
        return false;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Only a component that is exactly ".." fails; "..." and "a..b" pass.
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

fs::path resolvePath(std::string_view relative)
{
    return resolvePathUnder(fs::path(programFolder()), relative);
}

void ensureFolder(const fs::path &folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A failure is ignored when the folder already exists as a directory.
    if (ec && !fs::is_directory(folder))
        throw fs::filesystem_error("cannot create folder", folder, ec);
}

void removeFile(const fs::path &path)
{
    std::error_code ec;
    // Errors, including a missing file, are discarded.
    fs::remove(path, ec);
}

std::string ArchiveFileName(const std::string &kind, const std::string &fileName, bool createFolders)
{
    const fs::path folder = resolvePath("arc");
    if (createFolders)
        ensureFolder(folder);
    if (!fileName.empty()) {
        // The given name goes through resolvePathUnder, so one containing ".." throws
        // std::invalid_argument.
        const fs::path path = resolvePathUnder(folder, fileName);
        if (createFolders)
            ensureFolder(path.parent_path());
        return path.string();
    }
    // With no name, a fresh name is built from the clock's stamp, such as "Img" + stamp + "_" +
    // kind + ".jpg".
    return (folder / ("Img" + formatStamp(clock().now()) + "_" + kind + ".jpg")).string();
}

} // namespace velano
