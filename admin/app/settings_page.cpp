/*
 * Builds one settings page from the form's control specs. The page's controls are grouped by their
 * group caption, in the order each group first appears. Buttons without a group go to a footer row
 * instead. Each group becomes a form layout, framed by a group box when it has a caption. Groups
 * are shared between two columns, each placed in the column with the smaller running weight. Every
 * control created is entered into views with its caption label and group box, so callers can show,
 * hide or translate them together.
 */
#include "settings_page.h"

#include "control_widgets.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace velano::admin {
namespace {

// Units shown after a field, so the operator knows what the number means.
QString unitOf(const ControlSpec &spec)
{
    // Money edits always get "zł", whatever their name.
    if (spec.kind == ControlKind::MoneyEdit)
        return "zł";
    // rfind with position 0 is a prefix test: "moneta5" gets "gr", and "xmoneta" does not.
    if (spec.name.rfind("moneta", 0) == 0)
        return "gr";
    const std::string &control = spec.name;
    // Only these exact names carry a unit; any other control gets an empty string and no unit
    // label.
    static const std::map<std::string, QString> units = {
        {"rsSuperEdit6_", "s"},  {"rsSuperEdit6", "s"},     {"rsSuperEdit5_", "s"},   {"rsSuperEdit5", "s"},
        {"TimePrintCopy", "s"},  {"rsSuperEdit23_", "s"},   {"rsSuperEdit23", "s"},   {"rsSuperEdit19", "ms"},
        {"rsSuperEdit22", "ms"}, {"rsSuperEdit3_", "szt."}, {"rsSuperEdit3", "szt."},
    };
    auto it = units.find(control);
    return it == units.end() ? QString() : it->second;
}

struct Group {
    std::string caption;
    std::vector<const ControlSpec *> controls;
};

// Groups of a page in the order their first control appears.
std::vector<Group> groupsOf(const std::string &pageName, std::vector<const ControlSpec *> &footer)
{
    // Groups are found by linear search on the caption. Controls with an empty group that are not
    // buttons form one captionless group keyed by "".
    std::vector<Group> groups;
    for (const ControlSpec &spec : formControls()) {
        if (spec.page != pageName)
            continue;
        if (spec.group.empty() && spec.kind == ControlKind::Button) {
            footer.push_back(&spec);
            continue;
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.caption == spec.group; });
        // New groups are appended, which keeps the order of first appearance.
        if (it == groups.end())
            it = groups.insert(groups.end(), Group{spec.group, {}});
        it->controls.push_back(&spec);
    }
    return groups;
}

// One group's controls as a form: captions on the left, fields on the right; check
// boxes, captionless fields and buttons span the row.
QWidget *buildGroup(const Group &group, ControlViews &views, QWidget *parent)
{
    // A group without a caption is a plain widget with no frame, and its controls record no group
    // box.
    QWidget *box =
        group.caption.empty() ? new QWidget(parent) : new QGroupBox(QString::fromStdString(group.caption), parent);
    // controls is never empty here, because a group is only created when a control is added to it.
    if (!group.caption.empty()) // named for the admin language file after its first control
        box->setObjectName(QString::fromStdString("group_" + group.controls.front()->name));
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setVerticalSpacing(6);
    if (group.caption.empty())
        form->setContentsMargins(8, 4, 8, 4);
    for (const ControlSpec *spec : group.controls) {
        QWidget *widget = makeControlWidget(*spec, box);
        ControlView view{spec, widget, nullptr, group.caption.empty() ? nullptr : box};
        QWidget *field = widget;
        const QString unit = unitOf(*spec);
        // With a unit, the field sits in a row with the unit label and a stretch, so the field
        // does not grow across the column.
        if (!unit.isEmpty()) {
            field = new QWidget(box);
            auto *row = new QHBoxLayout(field);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(widget);
            auto *unitLabel = new QLabel(unit, field);
            unitLabel->setObjectName(QString::fromStdString("unit_" + spec->name)); // translated like any label
            row->addWidget(unitLabel);
            row->addStretch(1);
        }
        const bool spans =
            spec->kind == ControlKind::CheckBox || spec->kind == ControlKind::Label || spec->caption.empty();
        // Buttons are tested before spans, so a captionless button still goes here. The empty
        // label puts it in the field column, left-aligned.
        if (spec->kind == ControlKind::Button) {
            auto *row = new QHBoxLayout();
            row->addWidget(widget);
            row->addStretch(1);
            form->addRow(QString(), row);
        } else if (spans) {
            form->addRow(field);
        } else {
            // The buddy lets the caption's shortcut move focus to the field.
            view.label = new QLabel(QString::fromStdString(spec->caption), box);
            view.label->setBuddy(widget);
            form->addRow(view.label, field);
        }
        // Views are keyed by control name, so a repeated name keeps only the last view.
        views[spec->name] = view;
    }
    return box;
}

int weightOf(const Group &group)
{
    // The 2 counts the group's frame and title; for example, 5 controls weigh 7.
    return static_cast<int>(group.controls.size()) + 2;
}

} // namespace

QWidget *buildSettingsPage(const std::string &pageName, const QString &note, QWidget *inner, ControlViews &views,
                           QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QString::fromStdString(pageName));
    auto *layout = new QVBoxLayout(page);

    if (!note.isEmpty()) {
        auto *label = new QLabel(note, page);
        label->setWordWrap(true);
        label->setObjectName(QString::fromStdString(pageName) + "_note");
        label->setStyleSheet("QLabel { background: #eef3fa; border: 1px solid #b8c8e0; border-radius: 4px; "
                             "padding: 8px; color: #203040; }");
        layout->addWidget(label);
    }

    std::vector<const ControlSpec *> footer;
    const std::vector<Group> groups = groupsOf(pageName, footer);
    if (!groups.empty()) {
        auto *scroll = new QScrollArea(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The groups sit on the page's own background, not on a panel of the scroll area.
        scroll->setStyleSheet("QScrollArea, QScrollArea > #qt_scrollarea_viewport, #pageContent "
                              "{ background: transparent; }");
        auto *content = new QWidget(scroll);
        content->setObjectName("pageContent");
        auto *columns = new QHBoxLayout(content);
        columns->setSpacing(12);
        QVBoxLayout *column[2] = {new QVBoxLayout(), new QVBoxLayout()};
        int height[2] = {0, 0};
        for (const Group &group : groups) {
            // Ties go to the left column. For weights 7, 5 and 6: 7 goes left (0 vs 0), 5 goes
            // right (0 < 7), and 6 goes right again (5 < 7).
            const int c = height[1] < height[0] ? 1 : 0;
            column[c]->addWidget(buildGroup(group, views, content));
            height[c] += weightOf(group);
        }
        for (QVBoxLayout *c : column) {
            c->addStretch(1);
            columns->addLayout(c, 1);
        }
        scroll->setWidget(content);
        // With an inner widget, the scroll area gets no stretch, so the inner widget takes the
        // spare height.
        layout->addWidget(scroll, inner ? 0 : 1);
    }
    if (inner) {
        // The inner widget is reparented to the page, which then owns it.
        inner->setParent(page);
        layout->addWidget(inner, 1);
    } else if (groups.empty()) {
        // The stretch keeps the footer buttons at the bottom of an otherwise empty page.
        layout->addStretch(1);
    }

    if (!footer.empty()) {
        auto *buttons = new QHBoxLayout();
        buttons->addStretch(1);
        for (const ControlSpec *spec : footer) {
            QWidget *button = makeControlWidget(*spec, page);
            // Footer specs are all buttons, and the cast relies on makeControlWidget making a
            // QPushButton for them.
            static_cast<QPushButton *>(button)->setMinimumWidth(110);
            buttons->addWidget(button);
            // Footer buttons are recorded without a label or group box.
            views[spec->name] = ControlView{spec, button, nullptr, nullptr};
        }
        layout->addLayout(buttons);
    }
    return page;
}

} // namespace velano::admin
