#pragma once

#include <string>
#include <vector>

namespace velano::admin {

// The plain "config.ini" values of one save, written in a single locked
// read-modify-write of the file: the booth sees the old settings or the new ones, and a
// count it writes meanwhile is kept.
class SettingsBatch {
public:
    void set(const std::string &section, const std::string &key, const std::string &value);
    // A count other programs advance: written only when the operator edited it, or when
    // the key is missing from the file.
    void setCount(const std::string &section, const std::string &key, const std::string &value, bool edited);

    bool empty() const { return m_writes.empty(); }
    void apply() const;

private:
    struct Write {
        std::string section;
        std::string key;
        std::string value;
        bool always = true;
    };
    std::vector<Write> m_writes;
};

} // namespace velano::admin
