#pragma once

#include "chroma_test_fields.h"
#include "form_model.h"
#include "settings_page.h"

#include <QGroupBox>
#include <QTimer>

#include <array>
#include <functional>
#include <string>

class QLineEdit;

namespace velano::admin {

// The chroma-key group of a camera test page: softness, lower and upper bound (the
// settings form's own fields), "Ustawienia domyślne" and "Zapisz parametry". Up and down
// arrows and the mouse wheel step a field; a step, leaving a field or the defaults start
// the re-render, which comes 500 ms after the last of a burst with the fields checked.
class ChromaKeyBox final : public QGroupBox {
    Q_OBJECT
public:
    struct Names {
        const char *group;                  // the group box's name
        std::array<const char *, 3> fields; // softness, lower, upper
        const char *defaults;               // "Button11"
        const char *save;                   // "Button9"
    };
    // refresh shows the model in the window's widgets.
    ChromaKeyBox(const Names &names, FormModel &model, ControlViews &views, std::function<void()> refresh,
                 QWidget *parent);

    // The fields as they stand in the model.
    ChromaFields fields() const;
    // Checks the fields (writing the corrected values back) and returns them.
    ChromaFields clamped();
    // A field changed: the re-render waits another 500 ms.
    void changed();

signals:
    // 500 ms after the last change, with the checked fields.
    void renderDue(const velano::admin::ChromaFields &fields);
    // "Zapisz parametry" failed to write.
    void saveFailed(const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setFields(const ChromaFields &fields);
    void step(int field, int delta);
    void timerFired();

    Names m_names;
    FormModel &m_model;
    std::function<void()> m_refresh;
    std::array<QLineEdit *, 3> m_edits{};
    RerenderDebounce m_debounce;
    QTimer m_timer;
};

} // namespace velano::admin
