// XDG autostart entries. A desktop session starts every "<name>.desktop" of the autostart
// folders at each logon; to start the program only once, the entry's command removes
// the entry file first and then runs the program:
//   Exec=/bin/sh -c "rm -f -- \"$0\"; exec \"$@\"" <entry file> <program> <arguments>
// Every path and argument is passed as its own quoted argument of the shell, never
// pasted into the script, so no path can change what the command does. A machine-wide
// entry can be removed only by a user allowed to write the system folder; for the others
// it stays and starts the program at each logon until the admin withdraws it.
#include "autostart.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velano {
namespace fs = std::filesystem;
namespace {

fs::path configFolder(bool machineWide)
{
    if (machineWide) {
        const char *dirs = std::getenv("XDG_CONFIG_DIRS");
        std::string first = dirs ? std::string(dirs).substr(0, std::string(dirs).find(':')) : std::string();
        return first.empty() ? fs::path("/etc/xdg") : fs::path(first);
    }
    const char *home = std::getenv("XDG_CONFIG_HOME");
    if (home && *home)
        return home;
    const char *user = std::getenv("HOME");
    return fs::path(user ? user : "") / ".config";
}

// The entry name becomes a file name: it must stay one name inside the folder.
bool validName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool hasControlCharacter(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// One argument of an Exec line: in double quotes, with the characters the desktop entry
// format reserves inside quotes escaped, and "%" doubled so it is no field code.
std::string execArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    return quoted + '"';
}

// A desktop file string value: a backslash is written as two.
std::string stringValue(std::string_view text)
{
    std::string value;
    for (const char c : text) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

bool writeAtomically(const fs::path &path, const std::string &bytes)
{
    std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool ok = written == bytes.size() && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

class XdgAutostart final : public Autostart {
public:
    bool setEntry(const std::string &name, const std::string &program, const std::vector<std::string> &arguments,
                  bool remove, bool machineWide) override
    {
        if (!validName(name))
            return false;
        const fs::path folder = configFolder(machineWide) / "autostart";
        const fs::path entry = folder / (name + ".desktop");
        std::error_code error;
        if (remove) {
            struct stat info {};
            if (::lstat(entry.c_str(), &info) != 0)
                return errno == ENOENT || errno == ENOTDIR;
            return fs::remove(entry, error) && !error;
        }
        if (hasControlCharacter(program) || hasControlCharacter(entry.string()))
            return false;
        std::string exec = "/bin/sh -c " + execArgument("rm -f -- \"$0\"; exec \"$@\"") + " " +
                           execArgument(entry.string()) + " " + execArgument(program);
        for (const std::string &argument : arguments) {
            if (hasControlCharacter(argument))
                return false;
            exec += " " + execArgument(argument);
        }
        fs::create_directories(folder, error);
        if (error)
            return false;
        const std::string text = "[Desktop Entry]\nType=Application\nName=" + stringValue(name) +
                                 "\nExec=" + stringValue(exec) + "\nTerminal=false\nNoDisplay=true\n";
        return writeAtomically(entry, text);
    }
};

} // namespace

std::unique_ptr<Autostart> makeAutostart()
{
    return std::make_unique<XdgAutostart>();
}

} // namespace velano
