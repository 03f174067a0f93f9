#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velano {

// Starting a program once at the next logon of the desktop session.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Adds (or replaces) the entry called name that starts program with arguments, or
    // with remove set deletes that entry when it exists. machineWide chooses every
    // user's logon over the current user's. False when the entry could not be written
    // or an existing one could not be deleted; removing a missing entry succeeds.
    virtual bool setEntry(const std::string &name, const std::string &program,
                          const std::vector<std::string> &arguments, bool remove, bool machineWide) = 0;
};

// XDG autostart desktop files: machine-wide in the first folder of XDG_CONFIG_DIRS
// ("/etc/xdg"), per user in XDG_CONFIG_HOME ("~/.config"), each + "/autostart".
std::unique_ptr<Autostart> makeAutostart();

} // namespace velano
