#pragma once

#include "form_controls.h"
#include "form_model.h"

#include <functional>

class QWidget;

namespace velano::admin {

// The widget for one control of the settings form, named by its control name. Labels
// and buttons show the caption; the other kinds get their caption from the page's form
// layout (check boxes carry it themselves).
QWidget *makeControlWidget(const ControlSpec &spec, QWidget *parent);

// Whether a kind edits a setting (touching it marks the settings as changed).
bool editsSetting(ControlKind kind);

// Shows a control's state in its widget without emitting the operator's edit signals.
void showControlState(QWidget *widget, const ControlSpec &spec, const ControlState &state);

// Copies what the operator entered in the widget into the state.
void readControlState(const QWidget *widget, const ControlSpec &spec, ControlState &state);

// Calls edited whenever the operator changes the widget (not when the program does).
void onOperatorEdit(QWidget *widget, const ControlSpec &spec, std::function<void()> edited);

} // namespace velano::admin
