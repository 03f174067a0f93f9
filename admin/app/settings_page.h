#pragma once

#include "form_controls.h"

#include <QString>

#include <map>
#include <string>

class QLabel;
class QWidget;

namespace velano::admin {

// A control's widget on its page, with what shows or hides along with it.
struct ControlView {
    const ControlSpec *spec = nullptr;
    QWidget *widget = nullptr;
    QLabel *label = nullptr;  // its caption in the form layout, if any
    QWidget *group = nullptr; // its group box, if any
};
using ControlViews = std::map<std::string, ControlView>;

// Lays out one inner page of the settings window: its groups as framed forms in two
// columns inside a scroll area, a note above them when given, an inner page control
// (may be null) below them, and the page's own buttons ("Zapisz", "Zamknij", "Pomoc",
// the camera tests) in a row at the foot. Every control of the page is created and
// entered into views.
QWidget *buildSettingsPage(const std::string &pageName, const QString &note, QWidget *inner, ControlViews &views,
                           QWidget *parent);

} // namespace velano::admin
