#pragma once

#include <string>

namespace velano {

// The settings store over "config.ini" in the program folder and the registry layer.
// Every call sees the file as it stands (a parse is kept until the file changes); a
// missing value is written back with its default on first read, so a fresh "config.ini"
// fills itself with every key in use. That write-back never waits for the file's lock.

inline constexpr const char *kOptions = "options";
inline constexpr const char *kBoothProduct = "Velano";
inline constexpr const char *kSisterProduct = "Tomsel";

// Reads a setting. Encoded values are encrypted in "config.ini" (secret_box.h); older
// scrambled ones still read and are stored encrypted as they are read. With the
// registry flag they live scrambled under "\Software\Corvel\" + product in the current
// user's (or the machine's) hive.
// "#13#10"/"#10#13" in the stored text become line breaks, a stored "@sp" reads as "".
// Errors are logged as "getfieldbyini" + message; value then keeps what it held.
std::string getfieldbyini(const std::string &key, const std::string &defaultValue, bool encoded, std::string &value,
                          const std::string &section = kOptions, bool currentUser = true,
                          const std::string &product = kBoothProduct, bool registry = false);
std::string getfieldbyini(const std::string &key, const std::string &defaultValue, bool encoded = false,
                          const std::string &section = kOptions, bool currentUser = true,
                          const std::string &product = kBoothProduct, bool registry = false);

// Writes a setting; errors reach the caller.
void setfieldbyini(const std::string &key, const std::string &value, bool encoded,
                   const std::string &section = kOptions, bool currentUser = true,
                   const std::string &product = kBoothProduct, bool registry = false);

// The admin's integer read: the default text is written back when the key is empty;
// text that is not an integer gives 0.
int getintbyini(const std::string &key, const std::string &defaultValue, const std::string &section = kOptions);

// The booth's plain read from "options"; the default is written back only when asked.
std::string getoptionbyini(const std::string &key, const std::string &defaultValue, bool writeBack);

// A switch is on only for the exact text "1".
bool isOn(const std::string &value);

// The registry key of a product: "\Software\Corvel\" + product.
std::string productRegistryKey(const std::string &product);

// Line breaks as stored: CR LF as "#13#10", LF CR as "#10#13", and back.
std::string escapeLineBreaks(std::string text);
std::string unescapeLineBreaks(std::string text);

} // namespace velano
