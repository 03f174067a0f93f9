#pragma once

#include <string>
#include <vector>

namespace velano::admin {

enum class ControlKind {
    CheckBox,
    Edit,
    PasswordEdit, // shows "*" per character
    NumberEdit,   // whole numbers
    MoneyEdit,    // amounts with two decimals, "9,00"
    TimeEdit,     // "hh:mm"
    ComboBox,
    RadioGroup,
    CheckList,
    Label,
    Button,
};

// One control of the settings window, in creation order. page is the inner page's
// control name ("TabSheet21_"), or "" for a control of the window itself; group is the
// caption of the group box holding it ("" for none).
struct ControlSpec {
    std::string name;
    ControlKind kind = ControlKind::Edit;
    std::string page;
    std::string group;
    std::string caption;
    std::vector<std::string> items;
};

// Every control the window logic touches, both modes' pages included.
const std::vector<ControlSpec> &formControls();
// nullptr when there is no control of that name.
const ControlSpec *findControl(const std::string &name);

// Which product mode shows a page.
enum class PageMode { Both, Mirror, Booth };

// A page of a page control. The top page control is "PageControl1"; each top page holds
// one inner page control whose pages are listed after it.
struct PageSpec {
    std::string pageControl; // the page control holding this page
    std::string name;        // the page's control name
    std::string caption;
    PageMode mode = PageMode::Both;
};

inline constexpr const char *kTopPageControl = "PageControl1";
// The inner page control of the top page "Ogólne" (its change reloads the send counters).
inline constexpr const char *kGeneralPageControl = "PageControl2";
inline constexpr const char *kPatternDetailPageControl = "PageControl3";

// Every page control's pages in tab order; page controls precede their pages' page controls.
const std::vector<PageSpec> &formPages();
// The page names of one page control, in tab order.
std::vector<std::string> pagesOf(const std::string &pageControl);
// The inner page control that a top page holds.
std::string innerPageControl(const std::string &topPage);

} // namespace velano::admin
