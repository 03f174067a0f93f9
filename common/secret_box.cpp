/*
 * Encrypts and decrypts settings with AES-256-GCM through OpenSSL under a 32-byte key file in the
 * program folder. installationKey looks in a cache keyed by path, else reads the file, and when
 * asked to create, makes it if it is absent. makeKey publishes a new key by hard-linking a
 * finished temporary file, so programs racing to create it settle on one key. sealSecret and
 * openSecret frame nonce, ciphertext and tag as "AES:" followed by hexadecimal.
 */
#include "secret_box.h"

#include "paths.h"
#include "text.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace velano {
namespace {

constexpr const char *kPrefix = "AES:";
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
using Key = std::array<unsigned char, kKeyBytes>;

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

std::mutex g_keyMutex;
std::map<std::string, Key> g_keys; // per key file: tests run several installations

// A file that cannot be opened gives nullopt, and so does one whose single read returns fewer than
// 32 bytes.
std::optional<Key> readKey(const std::filesystem::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    Key key{};
    const ssize_t n = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(key.size()))
        return std::nullopt;
    return key;
}

// The first program to need the key makes it; two at once agree, because the file is
// linked into place only when no other program did so first.
Key makeKey(const std::filesystem::path &path)
{
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        throw std::runtime_error("no random bytes for the key " + path.string());
    // The temporary file carries the process id, is opened with O_EXCL and mode 0600, and reaches
    // the final path only after write and fsync succeed, so the key file never appears
    // half-written.
    const std::string temp = path.string() + "." + std::to_string(::getpid()) + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot make the key " + path.string() + ": " + std::strerror(errno));
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // link() fails with EEXIST rather than replacing an existing file; the temporary name is
    // removed whether or not the link succeeded.
    const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    // errno is saved before unlink, which may overwrite it.
    const int error = errno;
    ::unlink(temp.c_str());
    if (!written || (!linked && error != EEXIST))
        throw std::runtime_error("cannot make the key " + path.string() + ": " + std::strerror(error));
    // The key just made is discarded and the one already linked is read instead.
    if (!linked) {
        if (const auto theirs = readKey(path))
            return *theirs;
        throw std::runtime_error("cannot read the key " + path.string());
    }
    return key;
}

std::optional<Key> installationKey(bool create)
{
    const std::filesystem::path path = secretKeyPath();
    // The lock is held through reading and making, so threads of one program never make two keys.
    // A failed read with create false is not cached, so a key made later is still found.
    std::lock_guard guard(g_keyMutex);
    if (const auto it = g_keys.find(path.string()); it != g_keys.end())
        return it->second;
    std::optional<Key> key = readKey(path);
    if (!key && create)
        key = makeKey(path);
    if (key)
        g_keys[path.string()] = *key;
    return key;
}

std::string toHex(const unsigned char *bytes, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

// An odd length or any non-hexadecimal digit gives nullopt.
std::optional<std::string> fromHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigitValue(text[i]);
        const int lo = hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

} // namespace

std::filesystem::path secretKeyPath()
{
    return resolvePath(kSecretKeyFile);
}

bool isSealed(std::string_view stored)
{
    // substr clips at the end, so a value shorter than the prefix compares unequal instead of
    // throwing.
    return stored.substr(0, std::strlen(kPrefix)) == kPrefix;
}

std::string sealSecret(std::string_view plain)
{
    // With create true, installationKey either returns a key or throws, so the dereference always
    // has a value.
    const Key key = *installationKey(true);
    // A fresh random nonce on every call means one value seals to a different text each time.
    std::array<unsigned char, kNonceBytes> nonce{};
    if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
        throw std::runtime_error("no random bytes to encrypt a setting");
    const Cipher context(EVP_CIPHER_CTX_new());
    // Layout: a 12-byte nonce, then ciphertext as long as the plain text (GCM adds no padding),
    // then a 16-byte tag. Five bytes of text give 33 bytes, stored as "AES:" plus 66 hex digits.
    std::string sealed(nonce.begin(), nonce.end());
    sealed.resize(kNonceBytes + plain.size() + kTagBytes);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data()) + kNonceBytes;
    int length = 0;
    int final = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), out, &length, reinterpret_cast<const unsigned char *>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + length, &final) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out + plain.size()) != 1)
        throw std::runtime_error("cannot encrypt a setting");
    return kPrefix + toHex(reinterpret_cast<const unsigned char *>(sealed.data()), sealed.size());
}

std::optional<std::string> openSecret(std::string_view stored)
{
    if (!isSealed(stored))
        return std::nullopt;
    const std::optional<std::string> bytes = fromHex(stored.substr(std::strlen(kPrefix)));
    // At least nonce plus tag, 28 bytes; exactly 28 bytes is an empty text.
    if (!bytes || bytes->size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    std::optional<Key> key;
    try {
        // Reading never creates the key file: a key that cannot be read, or an exception while
        // locating it, gives nullopt.
        key = installationKey(false);
    } catch (const std::exception &) {
    }
    if (!key)
        return std::nullopt;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes->data());
    const size_t textSize = bytes->size() - kNonceBytes - kTagBytes;
    std::string plain(textSize, '\0');
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    std::array<unsigned char, kTagBytes> tag{};
    std::memcpy(tag.data(), data + kNonceBytes + textSize, kTagBytes);
    const Cipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    int final = 0;
    // The expected tag is set before the final step. That step fails when the text, nonce or tag
    // was altered or the key differs, and the partly decrypted text is then dropped.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), data) != 1 ||
        EVP_DecryptUpdate(context.get(), out, &length, data + kNonceBytes, static_cast<int>(textSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + length, &final) != 1)
        return std::nullopt;
    return plain;
}

} // namespace velano
