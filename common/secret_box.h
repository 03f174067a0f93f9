#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velano {

// Secrets in "config.ini" (the e-mail and SMS passwords and the other encoded values)
// are encrypted with AES-256-GCM under a key of the installation: "settings.key" in the
// program folder, 32 random bytes, 0600, made by the first program that stores a
// secret. The key is in no program, so "config.ini" copied elsewhere gives nothing away.
// A stored value reads "AES:" + upper-case hexadecimal of nonce, text and tag; the
// older scrambled values (hexadecimal digits only) can never look like one.
inline constexpr const char *kSecretKeyFile = "settings.key";

bool isSealed(std::string_view stored);
// Throws std::runtime_error when the key file cannot be made or read.
std::string sealSecret(std::string_view plain);
// nullopt when the value was sealed under another key, is damaged, or the key file is
// missing or unreadable.
std::optional<std::string> openSecret(std::string_view stored);
// The key file of the running installation.
std::filesystem::path secretKeyPath();

} // namespace velano
