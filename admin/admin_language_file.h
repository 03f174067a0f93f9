#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velano::admin {

// A text of a language file as the admin charset's code page reads it (1251 for a
// Russian admin language).
std::string adminText(const std::string &storedText, int charset);

// The tag of a control: 99 for the lists of language names, which are never translated.
int controlTag(const std::string &name);

// Captions as stored in the language file: line breaks written as "//".
std::string storedCaption(const std::string &caption);
std::string shownCaption(const std::string &stored);
// A radio group's or combo box's value: the caption (empty for a plain combo box) and
// each item, all separated by ";"; and the fields of such a value.
std::string listValue(const std::string &caption, const std::vector<std::string> &items);
std::vector<std::string> listFields(const std::string &value);

// One window's section of the admin language file ("<folder>/defaults.txt", section
// named after the window's class in capitals) and the "HINTS" section. Lines the window
// lacks are collected and written in one go by save().
class AdminLanguageFile {
public:
    AdminLanguageFile(const std::string &folder, const std::string &windowClass);

    // True when the window's section has no line yet.
    bool sectionEmpty() const { return m_names.empty(); }
    // The value of the section's first line (the window caption).
    std::string firstValue() const;
    std::optional<std::string> value(const std::string &name) const;
    // The hint of a control ("" when none).
    std::string hint(const std::string &name) const;

    void add(const std::string &name, const std::string &value);
    void addHint(const std::string &name, const std::string &hint);
    // Writes the collected lines (nothing when there are none).
    void save();

private:
    std::string m_path;
    std::string m_section;
    std::vector<std::string> m_names;
    std::vector<std::pair<std::string, std::string>> m_lines;
    std::vector<std::pair<std::string, std::string>> m_hints;
    std::vector<std::pair<std::string, std::string>> m_added;
    std::vector<std::pair<std::string, std::string>> m_addedHints;
};

} // namespace velano::admin
