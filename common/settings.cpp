/*
 * Implements the settings store. Plain values live in "config.ini", encoded values are sealed
 * there with secret_box, and registry values are scrambled under the product's key. getfieldbyini
 * chooses the source, writes a missing value back with its default in the matching form, decodes
 * it, and applies the "@sp" and line-break conventions. openStored also migrates scrambled or
 * clear values to the sealed form. Write-backs during reads use a zero lock wait so that reads
 * never block.
 */
#include "settings.h"

#include "atomic_file.h"
#include "inifile.h"
#include "log.h"
#include "paths.h"
#include "registry.h"
#include "scrambler.h"
#include "secret_box.h"
#include "text.h"

#include <chrono>
#include <exception>

namespace velano {
namespace {

constexpr int kScrambleTries = 26;

IniFile configIni()
{
    return IniFile(resolvePath("config.ini"));
}

RegistryHive hiveFor(bool currentUser)
{
    return currentUser ? RegistryHive::CurrentUser : RegistryHive::LocalMachine;
}

// A scrambled form of value that is known to unscramble back to it.
std::string checkedScramble(const std::string &value)
{
    std::string scrambled;
    // Up to kScrambleTries attempts; when none round-trips, the last scramble is returned as it
    // is.
    for (int i = 0; i < kScrambleTries; ++i) {
        scrambled = scramble(value);
        if (unscramble(scrambled) == value)
            break;
    }
    return scrambled;
}

// A default written back by a read is a convenience: a read never waits for the lock,
// and when another program holds it the next read writes the default.
void writeDefaultBack(IniFile &ini, const std::string &section, const std::string &key, const std::string &value)
{
    // Only a lock timeout is swallowed; any other failure propagates to the caller's catch.
    try {
        ini.write(section, key, value, std::chrono::milliseconds(0));
    } catch (const FileLockTimeout &) {
    }
}

// A secret that older versions kept in clear text: an encoded read takes a clear value
// of it as it stands. The gateway's password hash is the only one.
bool storedInClearBefore(const std::string &key)
{
    return equalsNoCase(key, "pass_sms");
}

// The plain text of an encoded value of "config.ini". A value in an older form (scrambled,
// or in clear) is stored encrypted at once, if nobody changed it meanwhile.
std::string openStored(IniFile &ini, const std::string &section, const std::string &key, const std::string &stored)
{
    if (isSealed(stored)) {
        std::optional<std::string> plain = openSecret(stored);
        // A value that cannot be decrypted reads as "", which getfieldbyini replaces with the
        // default.
        if (!plain)
            addtolog("getfieldbyini: [" + section + "] " + key + " cannot be decrypted with " +
                     secretKeyPath().string() + " (a file of another installation, or the key was lost)");
        return plain.value_or("");
    }
    // The scrambler writes upper-case hexadecimal only; anything else was never scrambled.
    const bool scrambled = stored.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    // A scrambled value whose check fails also gives "" here.
    std::string plain = scrambled ? unscramble(stored) : std::string();
    // Clear text is accepted only for this key and only after unscrambling gave nothing, so a
    // clear value made solely of upper-case hex digits is tried as scrambled first.
    if (plain.empty() && storedInClearBefore(key))
        plain = stored;
    if (plain.empty())
        return plain;
    try {
        const std::string sealed = sealSecret(plain);
        ini.update(
            [&](IniDocument &document) {
                // The value is replaced only while it still equals what was read, so a change made
                // by another program in between is not overwritten by the migrated copy.
                if (trim(document.value(section, key).value_or("")) == stored)
                    document.setValue(section, key, sealed);
            },
            std::chrono::milliseconds(0));
    } catch (const std::exception &) {
        // Read-only, or locked elsewhere: the value still reads, the next read tries again.
    }
    return plain;
}

} // namespace

std::string productRegistryKey(const std::string &product)
{
    return "\\Software\\Corvel\\" + product;
}

bool isOn(const std::string &value)
{
    return value == "1";
}

std::string escapeLineBreaks(std::string text)
{
    // Example: "a\r\nb" becomes "a#13#10b" and unescapes back.
    text = replaceAll(std::move(text), "\n\r", "#10#13");
    return replaceAll(std::move(text), "\r\n", "#13#10");
}

std::string unescapeLineBreaks(std::string text)
{
    text = replaceAll(std::move(text), "#10#13", "\n\r");
    return replaceAll(std::move(text), "#13#10", "\r\n");
}

std::string getfieldbyini(const std::string &key, const std::string &defaultValue, bool encoded, std::string &value,
                          const std::string &section, bool currentUser, const std::string &product, bool registry)
{
    try {
        IniFile ini = configIni();
        const std::string regKey = productRegistryKey(product);
        std::string stored;
        // Registry text is trimmed here, so a value of blanks counts as missing.
        if (registry)
            stored = trim(velano::registry().readString(hiveFor(currentUser), regKey, key).value_or(""));
        else
            stored = ini.read(section, key);

        std::string fallback = defaultValue;
        if (stored.empty()) {
            // value holds the default before any write-back, so a write-back that throws still
            // returns the default.
            value = defaultValue;
            // Example: a default "a\r\nb" is written as "a#13#10b", and the final unescape returns
            // "a\r\nb".
            fallback = escapeLineBreaks(defaultValue);
            // The default is written in the form a later read expects: plain, scrambled and
            // round-trip-checked in the registry, or sealed in "config.ini".
            if (!encoded)
                writeDefaultBack(ini, section, key, fallback);
            else if (registry)
                velano::registry().writeString(hiveFor(currentUser), regKey, key, checkedScramble(fallback));
            else
                writeDefaultBack(ini, section, key, sealSecret(fallback));
            value = fallback;
        } else if (!encoded) {
            value = stored;
        } else {
            value = registry ? unscramble(stored) : openStored(ini, section, key, stored);
        }
        // An empty or all-blank decoded value, such as one from a failed unscramble or decryption,
        // falls back to the default.
        if (trim(value).empty())
            value = fallback;
        // Because an empty stored value is refilled with the default, "@sp" is how a setting holds
        // "".
        if (value == "@sp")
            value.clear();
        value = unescapeLineBreaks(value);
    } catch (const std::exception &e) {
        addtolog(std::string("getfieldbyini") + e.what());
    }
    return value;
}

std::string getfieldbyini(const std::string &key, const std::string &defaultValue, bool encoded,
                          const std::string &section, bool currentUser, const std::string &product, bool registry)
{
    std::string value;
    // value starts empty, so a failure returns "".
    return getfieldbyini(key, defaultValue, encoded, value, section, currentUser, product, registry);
}

void setfieldbyini(const std::string &key, const std::string &value, bool encoded, const std::string &section,
                   bool currentUser, const std::string &product, bool registry)
{
    IniFile ini = configIni();
    // The value is written as given, with no escaping of line breaks.
    if (!encoded) {
        ini.write(section, key, value);
        return;
    }
    if (registry) {
        Registry &reg = velano::registry();
        const std::string regKey = productRegistryKey(product);
        // Each try writes the value and reads it back; after kScrambleTries failures the last
        // scramble stays stored.
        for (int i = 0; i < kScrambleTries; ++i) {
            const std::string scrambled = scramble(value);
            reg.writeString(hiveFor(currentUser), regKey, key, scrambled);
            if (unscramble(trim(reg.readString(hiveFor(currentUser), regKey, key).value_or(""))) == value)
                break;
        }
        return;
    }
    // Unlike the reads, nothing is caught here: lock, key and write failures reach the caller.
    ini.write(section, key, sealSecret(value));
}

int getintbyini(const std::string &key, const std::string &defaultValue, const std::string &section)
{
    std::string text;
    try {
        IniFile ini = configIni();
        text = ini.read(section, key);
        // A present value that is not an integer is left in place and parses to 0; after an error
        // the text stays empty and also gives 0.
        if (text.empty()) {
            writeDefaultBack(ini, section, key, defaultValue);
            text = defaultValue;
        }
    } catch (const std::exception &e) {
        addtolog(std::string("getfieldbyini") + e.what());
    }
    return parseInt(text, 0);
}

std::string getoptionbyini(const std::string &key, const std::string &defaultValue, bool writeBack)
{
    std::string value;
    try {
        IniFile ini = configIni();
        value = ini.read(kOptions, key);
        // Unlike getintbyini, which only checks for empty text, an all-blank value counts as
        // missing here.
        if (trim(value).empty()) {
            value = defaultValue;
            if (writeBack)
                writeDefaultBack(ini, kOptions, key, escapeLineBreaks(defaultValue));
        }
        if (value == "@sp")
            value.clear();
        value = unescapeLineBreaks(value);
    } catch (const std::exception &e) {
        addtolog(std::string("getfieldbyini") + e.what());
    }
    return value;
}

} // namespace velano
