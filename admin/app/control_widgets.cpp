/*
 * Builds the Qt widget for one form control from its ControlSpec and moves values between that
 * widget and its ControlState in both directions. makeControlWidget picks the widget class from
 * spec.kind and names it after spec.name. showControlState, readControlState and onOperatorEdit
 * cast the widget back to the class for the same kind, so each must be given the widget made for
 * that spec. showControlState blocks signals while it writes, so the callback from onOperatorEdit
 * runs only for the operator's own edits. The helpers skip a write when the widget already shows
 * the wanted value.
 */
#include "control_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace velano::admin {
namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// A radio group: one button per item, side by side.
class RadioRow final : public QWidget {
public:
    // Each button's id is its index in items, so group()->button(i) and checkedId() map straight
    // onto ControlState::itemIndex. The group is parented to the row and is freed with it.
    RadioRow(const std::vector<std::string> &items, QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto *button = new QRadioButton(qs(items[i]), this);
            m_group->addButton(button, static_cast<int>(i));
            layout->addWidget(button);
        }
        // The stretch keeps the buttons packed at the left instead of spread across the row.
        layout->addStretch(1);
    }
    QButtonGroup *group() const { return m_group; }

private:
    QButtonGroup *m_group;
};

// Rebuilds the combo only when its texts differ from items in content or order. Clearing would
// drop the current index, so an unchanged list keeps its selection.
void setItems(QComboBox *combo, const std::vector<std::string> &items)
{
    QStringList wanted;
    for (const std::string &item : items)
        wanted << qs(item);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    if (shown != wanted) {
        combo->clear();
        combo->addItems(wanted);
    }
}

// Recreates the rows only when the row count differs from state.items; otherwise it rewrites text
// and check marks in place. Rows are checkable but not selectable. A missing itemChecked entry
// counts as unchecked: three items with itemChecked {true} show checked, unchecked, unchecked.
void setItems(QListWidget *list, const ControlState &state)
{
    if (list->count() != static_cast<int>(state.items.size())) {
        list->clear();
        for (const std::string &item : state.items) {
            auto *row = new QListWidgetItem(qs(item), list);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < list->count(); ++i) {
        list->item(i)->setText(qs(state.items[i]));
        const bool checked = i < static_cast<int>(state.itemChecked.size()) && state.itemChecked[i];
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Skips setText when the text already matches, so a refresh during typing leaves the cursor and
// undo history alone.
void setLineText(QLineEdit *edit, const std::string &text)
{
    if (edit->text() != qs(text))
        edit->setText(qs(text));
}

} // namespace

// Every kind except Label and Button counts as editing a setting.
bool editsSetting(ControlKind kind)
{
    return kind != ControlKind::Label && kind != ControlKind::Button;
}

// Only check boxes, labels and buttons get a caption here, and the check box caption is trimmed. A
// combo takes its first items from spec.items. A check list starts empty and gets its rows from
// showControlState.
QWidget *makeControlWidget(const ControlSpec &spec, QWidget *parent)
{
    QWidget *widget = nullptr;
    switch (spec.kind) {
    case ControlKind::CheckBox:
        widget = new QCheckBox(qs(spec.caption).trimmed(), parent);
        break;
    case ControlKind::Edit:
        widget = new QLineEdit(parent);
        break;
    case ControlKind::PasswordEdit: {
        auto *edit = new QLineEdit(parent);
        edit->setEchoMode(QLineEdit::Password);
        widget = edit;
        break;
    }
    case ControlKind::NumberEdit: {
        auto *edit = new QLineEdit(parent);
        // Allows an optional minus and up to nine digits, so any text it allows fits in a 32-bit
        // int. Empty text and a lone minus also match.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,9}"), edit));
        edit->setMaximumWidth(120);
        widget = edit;
        break;
    }
    case ControlKind::MoneyEdit: {
        auto *edit = new QLineEdit(parent);
        // Allows up to seven whole digits and up to three decimals after a comma or a point. For
        // example, -1234567,125 passes, while 12.3456 is refused at the fourth decimal.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,7}([,.][0-9]{0,3})?"), edit));
        edit->setMaximumWidth(120);
        widget = edit;
        break;
    }
    case ControlKind::TimeEdit: {
        auto *edit = new QTimeEdit(parent);
        edit->setDisplayFormat("HH:mm");
        edit->setMaximumWidth(120);
        widget = edit;
        break;
    }
    case ControlKind::ComboBox: {
        auto *combo = new QComboBox(parent);
        setItems(combo, spec.items);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        widget = combo;
        break;
    }
    case ControlKind::RadioGroup:
        widget = new RadioRow(spec.items, parent);
        break;
    case ControlKind::CheckList: {
        auto *list = new QListWidget(parent);
        list->setMaximumHeight(110);
        widget = list;
        break;
    }
    case ControlKind::Label: {
        auto *label = new QLabel(qs(spec.caption), parent);
        label->setWordWrap(true);
        widget = label;
        break;
    }
    case ControlKind::Button:
        widget = new QPushButton(qs(spec.caption), parent);
        break;
    }
    widget->setObjectName(qs(spec.name));
    return widget;
}

void showControlState(QWidget *widget, const ControlSpec &spec, const ControlState &state)
{
    // Blocks the widget's own signals for the whole update, so the programmatic changes below
    // reach no handler from onOperatorEdit. The button group is a separate object and gets its own
    // blocker further down.
    const QSignalBlocker blocker(widget);
    switch (spec.kind) {
    case ControlKind::CheckBox:
        static_cast<QCheckBox *>(widget)->setChecked(state.checked);
        break;
    case ControlKind::Edit:
    case ControlKind::PasswordEdit:
    case ControlKind::NumberEdit:
    case ControlKind::MoneyEdit:
        setLineText(static_cast<QLineEdit *>(widget), state.text);
        break;
    case ControlKind::TimeEdit: {
        auto *edit = static_cast<QTimeEdit *>(widget);
        // Text that does not parse, empty text included, shows as 00:00.
        QTime time = QTime::fromString(qs(state.text), "H:mm");
        edit->setTime(time.isValid() ? time : QTime(0, 0));
        break;
    }
    case ControlKind::ComboBox: {
        auto *combo = static_cast<QComboBox *>(widget);
        // State items, when present, replace the spec's list. When both are empty the combo keeps
        // what it has.
        if (!state.items.empty() || !spec.items.empty())
            setItems(combo, state.items.empty() ? spec.items : state.items);
        // An index at or past the item count clears the selection.
        combo->setCurrentIndex(state.itemIndex < combo->count() ? state.itemIndex : -1);
        break;
    }
    case ControlKind::RadioGroup: {
        auto *group = static_cast<RadioRow *>(widget)->group();
        const QSignalBlocker groupBlocker(group);
        // An id with no button unchecks every button. An exclusive group will not let its last
        // checked button be unchecked, so exclusivity is lifted for the loop and restored after
        // it.
        if (QAbstractButton *button = group->button(state.itemIndex)) {
            button->setChecked(true);
        } else {
            group->setExclusive(false);
            for (QAbstractButton *b : group->buttons())
                b->setChecked(false);
            group->setExclusive(true);
        }
        break;
    }
    case ControlKind::CheckList:
        setItems(static_cast<QListWidget *>(widget), state);
        break;
    case ControlKind::Label:
        // Empty state text falls back to the spec caption, whereas a button with empty state text
        // keeps the text it already has.
        static_cast<QLabel *>(widget)->setText(qs(state.text.empty() ? spec.caption : state.text));
        break;
    case ControlKind::Button:
        if (!state.text.empty())
            static_cast<QPushButton *>(widget)->setText(qs(state.text));
        break;
    }
    // The enabled state is applied last, for every kind.
    widget->setEnabled(state.enabled);
}

// Writes only the state field the kind uses; Label and Button leave the state untouched. Times are
// written zero-padded, e.g. 07:05.
void readControlState(const QWidget *widget, const ControlSpec &spec, ControlState &state)
{
    switch (spec.kind) {
    case ControlKind::CheckBox:
        state.checked = static_cast<const QCheckBox *>(widget)->isChecked();
        break;
    case ControlKind::Edit:
    case ControlKind::PasswordEdit:
    case ControlKind::NumberEdit:
    case ControlKind::MoneyEdit:
        state.text = static_cast<const QLineEdit *>(widget)->text().toStdString();
        break;
    case ControlKind::TimeEdit:
        state.text = static_cast<const QTimeEdit *>(widget)->time().toString("HH:mm").toStdString();
        break;
    case ControlKind::ComboBox:
        state.itemIndex = static_cast<const QComboBox *>(widget)->currentIndex();
        break;
    case ControlKind::RadioGroup:
        // checkedId gives -1 when no button is checked.
        state.itemIndex = static_cast<const RadioRow *>(widget)->group()->checkedId();
        break;
    case ControlKind::CheckList: {
        auto *list = static_cast<const QListWidget *>(widget);
        // itemChecked is resized to the rows, one flag per row.
        state.itemChecked.assign(list->count(), false);
        for (int i = 0; i < list->count(); ++i)
            state.itemChecked[i] = list->item(i)->checkState() == Qt::Checked;
        break;
    }
    case ControlKind::Label:
    case ControlKind::Button:
        break;
    }
}

// Each connection uses the widget as context, so it ends when the widget is destroyed. clicked,
// textEdited, activated and idClicked fire only on user action. timeChanged and itemChanged also
// fire on programmatic changes, which is why showControlState blocks signals.
void onOperatorEdit(QWidget *widget, const ControlSpec &spec, std::function<void()> edited)
{
    switch (spec.kind) {
    case ControlKind::CheckBox:
        QObject::connect(static_cast<QCheckBox *>(widget), &QCheckBox::clicked, widget, [edited] { edited(); });
        break;
    case ControlKind::Edit:
    case ControlKind::PasswordEdit:
    case ControlKind::NumberEdit:
    case ControlKind::MoneyEdit:
        QObject::connect(static_cast<QLineEdit *>(widget), &QLineEdit::textEdited, widget, [edited] { edited(); });
        break;
    case ControlKind::TimeEdit:
        QObject::connect(static_cast<QTimeEdit *>(widget), &QTimeEdit::timeChanged, widget, [edited] { edited(); });
        break;
    case ControlKind::ComboBox:
        QObject::connect(static_cast<QComboBox *>(widget), &QComboBox::activated, widget, [edited] { edited(); });
        break;
    case ControlKind::RadioGroup:
        QObject::connect(static_cast<RadioRow *>(widget)->group(), &QButtonGroup::idClicked, widget,
                         [edited] { edited(); });
        break;
    case ControlKind::CheckList:
        QObject::connect(static_cast<QListWidget *>(widget), &QListWidget::itemChanged, widget, [edited] { edited(); });
        break;
    case ControlKind::Label:
    case ControlKind::Button:
        break;
    }
}

} // namespace velano::admin
