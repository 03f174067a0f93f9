#pragma once

#include <map>
#include <string>
#include <vector>

namespace velano::admin {

// What one control of the settings window shows: the plain state the window binds its
// widget to and the tests and the command line read and set.
struct ControlState {
    std::string text;     // edits, labels, buttons; the selected item's text is not kept here
    bool checked = false; // check boxes
    int itemIndex = -1;   // combo boxes, radio groups, page controls (-1: nothing selected)
    std::vector<std::string> items;
    std::vector<bool> itemChecked; // check lists: one state per item
    bool visible = true;
    bool enabled = true;
};

// The settings window as data: control name -> state, in creation order, plus the
// window's two "unsaved changes" flags.
class FormModel {
public:
    // Adds a control (or returns the existing one of that name).
    ControlState &add(const std::string &name);

    // std::out_of_range naming the control when there is none of that name.
    ControlState &at(const std::string &name);
    const ControlState &at(const std::string &name) const;
    bool has(const std::string &name) const;
    const std::vector<std::string> &names() const { return m_order; }

    // Set by the window when the operator enters or clicks a settings control; cleared
    // by a successful save.
    bool settingsChanged() const { return m_settingsChanged; }
    void setSettingsChanged(bool changed) { m_settingsChanged = changed; }
    // Set by the pattern pages when the pattern library was edited.
    bool patternsChanged() const { return m_patternsChanged; }
    void setPatternsChanged(bool changed) { m_patternsChanged = changed; }

private:
    std::map<std::string, ControlState> m_controls;
    std::vector<std::string> m_order;
    bool m_settingsChanged = false;
    bool m_patternsChanged = false;
};

} // namespace velano::admin
