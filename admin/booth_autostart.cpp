/*
 * Turns the admin's "Uruchom przy starcie" choice into the booth program's autostart entry.
 */
#include "booth_autostart.h"

#include "autostart.h"
#include "paths.h"

namespace velano::admin {

bool writeBoothAutostart(Autostart &autostart, bool on)
{
    return autostart.setEntry("Tomsel", programFolder() + "Tomsel", {"-delay"}, !on, true);
}

} // namespace velano::admin
