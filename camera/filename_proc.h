#pragma once

#include <filesystem>
#include <string>

namespace velano {

// Builds the name of the next downloaded picture: Prefix, then (each after Blank) the date
// "yymmdd", the time "hhnnss", a user tag and a counter, then the camera's extension.
// The counter moves past the numbers already used in the folder; the JPEG of a RAW+JPEG
// pair takes the number of its ".CR2" twin.
class TFileNameProc {
public:
    TFileNameProc() = default;

    int StartCounter() const { return m_startCounter; }
    void SetStartCounter(int value) { m_startCounter = value; }

    const std::string &FilePath() const { return m_filePath; }
    // Adds the trailing "/" when missing (an empty path stays empty: the current folder).
    void SetFilePath(const std::string &value);

    // The next full file name. Reading it does not advance the counter: the next read
    // finds the new file in the folder and moves past it.
    std::string FileName();

    const std::string &Prefix() const { return m_prefix; }
    void SetPrefix(const std::string &value) { m_prefix = value; }

    const std::string &Blank() const { return m_blank; }
    // One of the characters " -=().*", taken where the value is found in that set
    // ("-=" gives "-"); anything else, the empty text included, gives "_".
    void SetBlank(const std::string &value);

    const std::string &UserTag() const { return m_userTag; }
    void SetUserTag(const std::string &value) { m_userTag = value; }

    // The camera file's extension with its point, spelt as the camera spells it.
    const std::string &Extension() const { return m_extension; }
    void SetExtension(const std::string &value) { m_extension = value; }

    bool lPrefix() const { return m_lPrefix; }
    void SetlPrefix(bool value) { m_lPrefix = value; }
    bool lDate() const { return m_lDate; }
    void SetlDate(bool value) { m_lDate = value; }
    bool lTime() const { return m_lTime; }
    void SetlTime(bool value) { m_lTime = value; }
    bool lCount() const { return m_lCount; }
    void SetlCount(bool value) { m_lCount = value; }
    bool lUserTag() const { return m_lUserTag; }
    void SetlUserTag(bool value) { m_lUserTag = value; }
    // Set: the name is FilePath + Prefix exactly, no extension added.
    bool Overwrite() const { return m_overwrite; }
    void SetOverwrite(bool value) { m_overwrite = value; }

private:
    int m_startCounter = 1;
    std::string m_filePath;
    std::string m_prefix = "Canon";
    std::string m_blank = "_";
    std::string m_userTag;
    std::string m_extension;
    bool m_lPrefix = true;
    bool m_lDate = false;
    bool m_lTime = false;
    bool m_lCount = true;
    bool m_lUserTag = false;
    bool m_overwrite = false;
};

// Wildcard match as the file listing of the system does it: "*" and "?", letters without
// regard to case, and a pattern ending in ".*" also matching a name without a point.
bool matchesFilePattern(const std::string &name, const std::string &pattern);

} // namespace velano
