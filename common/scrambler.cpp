/*
 * Scrambles and unscrambles short strings as upper-case hexadecimal. The output is a 4-byte random
 * salt, then each text byte XORed with a xorshift key stream seeded by the salt, then a 16-bit
 * check word XORed with the next two stream bytes. unscramble rebuilds the same stream from the
 * salt and returns the text only when the check matches.
 */
#include "scrambler.h"

#include "text.h"

#include <cstdint>
#include <random>

namespace velano {
namespace {

constexpr size_t kSaltBytes = 4;

// xorshift32 key stream seeded by the salt.
class KeyStream {
public:
    // xorshift keeps a zero state at zero forever, so a zero salt is replaced by a fixed nonzero
    // seed.
    explicit KeyStream(uint32_t salt) : m_state(salt ? salt : 0x9E3779B9u) {}
    uint8_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Only the top byte of each new state is used.
        return static_cast<uint8_t>(m_state >> 24);
    }

private:
    uint32_t m_state;
};

// Two check bytes, so a damaged value is caught all but once in 65536.
uint16_t checkWord(std::string_view plain)
{
    uint32_t sum = static_cast<uint32_t>(plain.size()) * 31u + 0x5Au;
    for (unsigned char c : plain)
        sum = sum * 131u + c;
    return static_cast<uint16_t>(sum ^ (sum >> 16));
}

void appendHex(std::string &out, uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

} // namespace

std::string scramble(std::string_view plain)
{
    // One generator per thread, seeded once from random_device, so threads draw salts without
    // sharing state.
    static thread_local std::mt19937 random{std::random_device{}()};
    const uint32_t salt = static_cast<uint32_t>(random());
    std::string out;
    out.reserve((kSaltBytes + plain.size() + 1) * 2);
    // The salt is written low byte first, and unscramble reassembles it in the same order. For
    // "abc" the output is 8 salt digits, 6 text digits and 4 check digits, 18 in all.
    for (size_t i = 0; i < kSaltBytes; ++i)
        appendHex(out, static_cast<uint8_t>(salt >> (8 * i)));
    KeyStream keys(salt);
    for (unsigned char c : plain)
        appendHex(out, static_cast<uint8_t>(c ^ keys.next()));
    const uint16_t check = checkWord(plain);
    // The check bytes use the stream positions right after the text, so they also depend on the
    // text's length.
    appendHex(out, static_cast<uint8_t>((check >> 8) ^ keys.next()));
    appendHex(out, static_cast<uint8_t>((check & 0xFF) ^ keys.next()));
    return out;
}

std::string unscramble(std::string_view scrambled)
{
    // The shortest valid input is 12 digits: salt plus check around an empty text.
    if (scrambled.size() % 2 != 0 || scrambled.size() < (kSaltBytes + 2) * 2)
        return {};
    std::string bytes;
    for (size_t i = 0; i < scrambled.size(); i += 2) {
        const int hi = hexDigitValue(scrambled[i]);
        const int lo = hexDigitValue(scrambled[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        bytes += static_cast<char>(hi * 16 + lo);
    }
    uint32_t salt = 0;
    for (size_t i = 0; i < kSaltBytes; ++i)
        salt |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    KeyStream keys(salt);
    std::string plain;
    // Stops two bytes before the end, leaving the check bytes.
    for (size_t i = kSaltBytes; i + 2 < bytes.size(); ++i)
        plain += static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ keys.next());
    const uint8_t high = static_cast<uint8_t>(bytes[bytes.size() - 2]) ^ keys.next();
    const uint8_t low = static_cast<uint8_t>(bytes.back()) ^ keys.next();
    return ((high << 8) | low) == checkWord(plain) ? plain : std::string();
}

} // namespace velano
