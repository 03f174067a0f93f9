#include "settings.h"

#include "inifile.h"
#include "log.h"
#include "paths.h"
#include "registry.h"
#include "scrambler.h"
#include "text.h"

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
    for (int i = 0; i < kScrambleTries; ++i) {
        scrambled = scramble(value);
        if (unscramble(scrambled) == value)
            break;
    }
    return scrambled;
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
        if (registry)
            stored = trim(velano::registry().readString(hiveFor(currentUser), regKey, key).value_or(""));
        else
            stored = ini.read(section, key);

        std::string fallback = defaultValue;
        if (stored.empty()) {
            value = defaultValue;
            fallback = escapeLineBreaks(defaultValue);
            if (!encoded)
                ini.write(section, key, fallback);
            else if (registry)
                velano::registry().writeString(hiveFor(currentUser), regKey, key, checkedScramble(fallback));
            else
                ini.write(section, key, checkedScramble(fallback));
            value = fallback;
        } else {
            value = encoded ? unscramble(stored) : stored;
        }
        if (trim(value).empty())
            value = fallback;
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
    return getfieldbyini(key, defaultValue, encoded, value, section, currentUser, product, registry);
}

void setfieldbyini(const std::string &key, const std::string &value, bool encoded, const std::string &section,
                   bool currentUser, const std::string &product, bool registry)
{
    IniFile ini = configIni();
    if (!encoded) {
        ini.write(section, key, value);
        return;
    }
    if (registry) {
        Registry &reg = velano::registry();
        const std::string regKey = productRegistryKey(product);
        for (int i = 0; i < kScrambleTries; ++i) {
            const std::string scrambled = scramble(value);
            reg.writeString(hiveFor(currentUser), regKey, key, scrambled);
            if (unscramble(trim(reg.readString(hiveFor(currentUser), regKey, key).value_or(""))) == value)
                break;
        }
        return;
    }
    ini.write(section, key, checkedScramble(value));
}

int getintbyini(const std::string &key, const std::string &defaultValue, const std::string &section)
{
    std::string text;
    try {
        IniFile ini = configIni();
        text = ini.read(section, key);
        if (text.empty()) {
            ini.write(section, key, defaultValue);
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
        if (trim(value).empty()) {
            value = defaultValue;
            if (writeBack)
                ini.write(kOptions, key, escapeLineBreaks(defaultValue));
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
