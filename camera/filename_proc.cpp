/*
 * Builds the next picture file name for TFileNameProc and supplies the wildcard matching it needs.
 * FileName scans the target folder with matchesFilePattern and reads each matching name's number
 * with counterOf. When the wanted number is taken, it moves the counter past the highest one, then
 * joins prefix, date, time, tag and counter with the blank. The counter is stored back into the
 * object, so successive calls depend on what was written to the folder in between.
 */
#include "filename_proc.h"

#include "clock.h"
#include "paths.h"
#include "text.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velano {
namespace fs = std::filesystem;
namespace {

bool matchFrom(const std::string &name, size_t n, const std::string &pattern, size_t p)
{
    while (p < pattern.size()) {
        const char c = pattern[p];
        // A run of stars acts as one. The rest of the pattern is tried at every later position of
        // the name, the end included, so a star may match nothing.
        if (c == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            if (p == pattern.size())
                return true;
            for (size_t k = n; k <= name.size(); ++k)
                if (matchFrom(name, k, pattern, p))
                    return true;
            return false;
        }
        if (n == name.size())
            return false;
        if (c != '?' &&
            std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(name[n])))
            return false;
        ++n;
        ++p;
    }
    return n == name.size();
}

// The number after the last Blank in the part of the name before its last point; -1 when
// there is none.
long long counterOf(const std::string &name, const std::string &blank)
{
    const size_t point = name.rfind('.');
    if (point == std::string::npos)
        return -1;
    const std::string stem = name.substr(0, point);
    const size_t at = stem.rfind(blank);
    if (at == std::string::npos)
        return -1;
    const std::string digits = stem.substr(at + blank.size());
    size_t i = 0;
    // A sign is allowed and kept by std::stoll, so "Canon_-3.JPG" gives -3. More than nine digits
    // give -1, which keeps stoll inside its range.
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-'))
        ++i;
    if (i == digits.size() || digits.size() - i > 9)
        return -1;
    for (size_t k = i; k < digits.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(digits[k])))
            return -1;
    return std::stoll(digits);
}

bool anyFileMatches(const std::string &folder, const std::string &pattern)
{
    std::error_code ec;
    // A missing or unreadable folder sets ec, so the loop ends at once and counts as no match.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (matchesFilePattern(it->path().filename().string(), pattern))
            return true;
    return false;
}

std::string twoDigits(int n)
{
    char text[8];
    // n % 100 keeps two digits, so a four-digit year keeps only its last two.
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

} // namespace

std::string cameraFileExtension(const std::string &cameraFileName)
{
    const std::string name = fileNameOf(cameraFileName);
    const size_t point = name.rfind('.');
    return point == std::string::npos ? std::string() : name.substr(point);
}

bool matchesFilePattern(const std::string &name, const std::string &pattern)
{
    if (matchFrom(name, 0, pattern, 0))
        return true;
    // For names without a point, the pattern is retried with its trailing ".*" cut off, so
    // "Canon*.*" also matches "Canon_7".
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return matchFrom(name, 0, pattern.substr(0, pattern.size() - 2), 0);
    return false;
}

void TFileNameProc::SetFilePath(const std::string &value)
{
    m_filePath = value;
    if (!m_filePath.empty() && m_filePath.back() != '/')
        m_filePath += '/';
}

void TFileNameProc::SetBlank(const std::string &value)
{
    static const std::string kSet = " -=().*";
    // The whole value is looked for inside the set, and the character where it starts is taken, so
    // "=(" gives "=" and "x" gives "_".
    const size_t at = value.empty() ? std::string::npos : kSet.find(value);
    m_blank = at == std::string::npos ? std::string("_") : kSet.substr(at, 1);
}

std::string TFileNameProc::FileName()
{
    if (m_overwrite)
        return m_filePath + m_prefix;

    long long highest = -1;
    {
        // Without the prefix flag, every file in the folder counts toward the highest number.
        const std::string pattern = (m_lPrefix ? m_prefix : std::string()) + "*.*";
        std::error_code ec;
        fs::directory_iterator it(m_filePath.empty() ? fs::path(".") : fs::path(m_filePath), ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (matchesFilePattern(name, pattern))
                highest = std::max(highest, counterOf(name, m_blank));
        }
    }

    const std::string stem = m_prefix + "*" + m_blank;
    // The counter moves only when a file already uses the current start number; with no clash, a
    // lower free number is kept. With Canon_4.JPG and Canon_5.JPG present and start 4, highest is
    // 5 and the new start is 6.
    if (highest >= 0 && anyFileMatches(m_filePath, stem + std::to_string(m_startCounter) + ".*")) {
        m_startCounter = static_cast<int>(highest + 1);
        // The JPEG of a RAW+JPEG pair takes the number of its RAW twin.
        if (m_extension == ".JPG" && anyFileMatches(m_filePath, stem + std::to_string(highest) + ".CR2") &&
            !anyFileMatches(m_filePath, stem + std::to_string(m_startCounter - 1) + ".JPG"))
            --m_startCounter;
    }

    std::string name = m_lPrefix ? m_prefix : std::string();
    const LocalTime now = toLocal(clock().now());
    if (m_lDate)
        name += m_blank + twoDigits(now.year) + twoDigits(now.month) + twoDigits(now.day);
    if (m_lTime)
        name += m_blank + twoDigits(now.hour) + twoDigits(now.minute) + twoDigits(now.second);
    if (m_lUserTag)
        name += m_blank + m_userTag;
    if (m_lCount)
        name += m_blank + std::to_string(m_startCounter);
    return m_filePath + name + m_extension;
}

} // namespace velano
