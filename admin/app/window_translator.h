#pragma once

#include "form_model.h"

#include <QString>

#include <string>

class QWidget;

namespace velano::admin {

// Puts a window into the admin language: every named widget, in creation order, takes
// its caption, items and hint from the window's section of the admin language folder's
// "defaults.txt"; a widget the file lacks writes its current texts there instead, so a
// new file becomes the translation template. Widgets with the dynamic property "tag" 99
// are never translated; labels with tag 2 keep their caption. The controls whose texts
// the window redraws from the model (labels, buttons, combo items) are changed in model
// as well. Returns the window caption to show.
QString translateWidgets(QWidget &window, const std::string &folder, int charset, FormModel *model);

} // namespace velano::admin
