/*
 * Keeps the three chroma-key fields in the form model and turns edits into a debounced render
 * request. Each change path (leaving a field, a key or wheel step, or the defaults button) ends in
 * changed, which records the moment in RerenderDebounce and restarts a single-shot timer.
 * timerFired emits renderDue with the clamped fields only once the debounce says it is due. The
 * model holds the values rather than the line edits, and m_refresh copies them into the widgets.
 */
#include "chroma_key_box.h"

#include "control_widgets.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>

namespace velano::admin {

namespace {
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

ChromaKeyBox::ChromaKeyBox(const Names &names, FormModel &model, ControlViews &views, std::function<void()> refresh,
                           QWidget *parent)
    : QGroupBox("Ustawiwnia Chroma key", parent), m_names(names), m_model(model), m_refresh(std::move(refresh))
{
    setObjectName(names.group);
    auto *form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    for (size_t i = 0; i < 3; ++i) {
        // Each name must have a control spec whose widget is a line edit. Each field is registered
        // in views, so the window's refresh handles it like any other control.
        const ControlSpec *spec = findControl(names.fields[i]);
        QWidget *widget = makeControlWidget(*spec, this);
        auto *label = new QLabel(QString::fromStdString(spec->caption), this);
        label->setBuddy(widget);
        form->addRow(label, widget);
        views[spec->name] = ControlView{spec, widget, label, this};
        m_edits[i] = static_cast<QLineEdit *>(widget);
        m_edits[i]->installEventFilter(this);
        connect(m_edits[i], &QLineEdit::editingFinished, this, &ChromaKeyBox::changed);
    }
    auto *buttons = new QHBoxLayout();
    auto *defaults = new QPushButton("Ustawienia domyślne", this);
    defaults->setObjectName(names.defaults);
    auto *save = new QPushButton("Zapisz parametry", this);
    save->setObjectName(names.save);
    buttons->addWidget(defaults);
    buttons->addWidget(save);
    buttons->addStretch(1);
    form->addRow(buttons);

    connect(defaults, &QPushButton::clicked, this, [this] {
        setFields(ChromaKeyDefaults());
        changed();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        try {
            // Saving writes fields() as they stand, not the clamped values.
            saveChromaKeys(fields());
        } catch (const std::exception &e) {
            emit saveFailed(QString::fromStdString(e.what()));
        }
    });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ChromaKeyBox::timerFired);
}

ChromaFields ChromaKeyBox::fields() const
{
    return chromaFieldsFromText(m_model.at(m_names.fields[0]).text, m_model.at(m_names.fields[1]).text,
                                m_model.at(m_names.fields[2]).text);
}

ChromaFields ChromaKeyBox::clamped()
{
    ChromaFields checked = fields();
    ClampChromaFields(checked);
    // Corrected values are written back only when clamping changed something, which spares a
    // refresh.
    if (!(checked == fields()))
        setFields(checked);
    return checked;
}

void ChromaKeyBox::setFields(const ChromaFields &values)
{
    m_model.at(m_names.fields[0]).text = std::to_string(values.soft);
    m_model.at(m_names.fields[1]).text = std::to_string(values.low);
    m_model.at(m_names.fields[2]).text = std::to_string(values.upp);
    m_refresh();
}

void ChromaKeyBox::changed()
{
    m_debounce.changed(nowMs());
    m_timer.start(RerenderDebounce::kDelayMs);
}

void ChromaKeyBox::timerFired()
{
    const qint64 now = nowMs();
    // When more changes came in after the timer started, it is restarted for the time still left;
    // a negative remainder leaves it stopped.
    if (!m_debounce.due(now)) {
        const qint64 rest = m_debounce.remainingMs(now);
        if (rest >= 0)
            m_timer.start(static_cast<int>(rest));
        return;
    }
    emit renderDue(clamped());
}

void ChromaKeyBox::step(int field, int delta)
{
    ControlState &state = m_model.at(m_names.fields[static_cast<size_t>(field)]);
    // The field's own text may be newer than the model while the operator types.
    state.text = std::to_string(chromaFieldsFromText(m_edits[field]->text().toStdString(), "", "").soft + delta);
    m_model.setSettingsChanged(true);
    m_refresh();
    changed();
}

bool ChromaKeyBox::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 3; ++i) {
        if (watched != m_edits[i])
            continue;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const int delta = key == Qt::Key_Up         ? 1
                              : key == Qt::Key_Down     ? -1
                              : key == Qt::Key_PageUp   ? 10
                              : key == Qt::Key_PageDown ? -10
                                                        : 0;
            if (delta != 0) {
                step(i, delta);
                // Consuming the key stops the line edit from also handling it.
                return true;
            }
        } else if (event->type() == QEvent::Wheel) {
            const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
            if (dy != 0) {
                // Each wheel event is one step in its direction, whatever its angle.
                step(i, dy > 0 ? 1 : -1);
                return true;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace velano::admin
