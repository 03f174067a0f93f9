#pragma once

namespace velano {
class Autostart;
}

namespace velano::admin {

// "Uruchom przy starcie" of the booth product: the booth program "Tomsel" beside the
// admin, started once with "-delay" at the next logon of any user, or no such entry.
// False when the entry could not be written or withdrawn.
bool writeBoothAutostart(Autostart &autostart, bool on);

} // namespace velano::admin
