/*
 * Translates one window by walking every named widget and matching it to a line in the window's
 * section of the admin language file, keyed by the widget's object name. When the line exists, its
 * text is put into the widget. When it is missing, the widget's current text is written there
 * instead. A Translator is built for a single run: its constructor maps each widget to the label
 * that names it as buddy, run() visits the widgets and saves the file, and translate() chooses how
 * a widget's text is read and set by its kind. Lines for combo boxes and radio groups hold a
 * caption followed by ";"-separated items.
 */
#include "window_translator.h"

#include "admin_language_file.h"
#include "form_controls.h"
#include "log.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include <map>
#include <vector>

namespace velano::admin {
namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string text(const QString &text)
{
    return text.toStdString();
}

// The page control showing a widget as one of its pages, or null.
QTabWidget *tabsOf(QWidget *page)
{
    // A tab page sits in the QTabWidget's internal stack, so its grandparent is the tab control;
    // indexOf confirms the widget really is one of its pages and not some other child.
    QWidget *stack = page->parentWidget();
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// The radio buttons of a radio group, in item order.
std::vector<QRadioButton *> radioItems(QWidget *widget)
{
    std::vector<QRadioButton *> items;
    // Only direct children count, so the radio buttons of a nested group are not taken as this
    // widget's items.
    for (QRadioButton *button : widget->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        items.push_back(button);
    return items;
}

class Translator {
public:
    Translator(QWidget &window, const std::string &folder, int charset, FormModel *model)
        : m_window(window), m_file(folder, text(window.objectName())), m_charset(charset), m_model(model)
    {
        // Labels whose buddy is set become the captions of their buddies; captionOf depends on
        // this map, so it is filled once before any widget is translated. When two labels share a
        // buddy, the one found last wins.
        for (QLabel *label : window.findChildren<QLabel *>())
            if (label->buddy())
                m_captions[label->buddy()] = label;
    }

    QString run()
    {
        QString caption = m_window.windowTitle();
        // A window with no section yet writes its own title as the first line and keeps that
        // title. An existing section replaces the title with its first value, but only when the
        // window's tag is 0.
        if (m_file.sectionEmpty())
            m_file.add("caption", storedCaption(text(caption)));
        else if (m_window.property("tag").toInt() == 0)
            caption = shown(m_file.firstValue());
        for (QWidget *widget : m_window.findChildren<QWidget *>()) {
            const std::string name = text(widget->objectName());
            // Widgets without a name cannot be keyed, and names starting with "qt_" belong to Qt's
            // internal children.
            if (name.empty() || name.rfind("qt_", 0) == 0)
                continue;
            try {
                // For tag 99 only the buddy caption is stored, under "Label_" plus the widget's
                // name; the widget's own items are left alone.
                if (widget->property("tag").toInt() == 99) {
                    // Lists of language names: only the caption beside them is translated.
                    if (QLabel *caption = captionOf(*widget))
                        line(
                            "Label_" + name, [&] { return storedCaption(text(caption->text())); },
                            [&](const std::string &v) { caption->setText(shown(v)); });
                    continue;
                }
                translate(*widget, name);
                hint(*widget, name);
            } catch (const std::exception &e) {
                // Failures are caught per widget, so one bad line stops neither the other widgets
                // nor the save after the loop.
                addtolog("TranslateWindow " + name + ": " + e.what()); // the control keeps its caption
            }
        }
        // Saving after the loop keeps every line that line() and hint() added during this run.
        m_file.save();
        return caption;
    }

private:
    QString shown(const std::string &stored) const { return qs(adminText(shownCaption(stored), m_charset)); }

    ControlState *state(const std::string &name) const
    {
        return m_model && m_model->has(name) ? &m_model->at(name) : nullptr;
    }

    // Writes a missing line, or applies the line that exists.
    template <typename Write, typename Apply> void line(const std::string &name, Write write, Apply apply)
    {
        // write() is called only when the line is missing, so reading a widget's current text
        // costs nothing for lines that exist.
        if (const auto value = m_file.value(name))
            apply(*value);
        else
            m_file.add(name, write());
    }

    void translate(QWidget &widget, const std::string &name)
    {
        const int tag = widget.property("tag").toInt();
        // The branches are tried in order and the first match wins. A widget that is a tab page is
        // therefore translated through its tab text, whatever its own type.
        if (QTabWidget *tabs = tabsOf(&widget)) {
            const int index = tabs->indexOf(&widget);
            line(
                name, [&] { return storedCaption(text(tabs->tabText(index))); },
                [&](const std::string &v) { tabs->setTabText(index, shown(v)); });
        } else if (auto *table = qobject_cast<QTableView *>(&widget)) {
            // A grid keeps its column captions as name + "col" + column index.
            QAbstractItemModel *columns = table->model();
            // A table without a model has no columns to translate. Example: column 2 of grid
            // "Grid" uses the line "Gridcol2".
            for (int c = 0; columns && c < columns->columnCount(); ++c)
                line(
                    name + "col" + std::to_string(c),
                    [&] { return storedCaption(text(columns->headerData(c, Qt::Horizontal).toString())); },
                    [&](const std::string &v) { columns->setHeaderData(c, Qt::Horizontal, shown(v)); });
        } else if (auto *label = qobject_cast<QLabel *>(&widget)) {
            // Labels with any other tag keep their caption.
            if (tag != 0 && tag != 1)
                return;
            line(
                name, [&] { return storedCaption(labelCaption(*label, name)); },
                [&](const std::string &v) {
                    label->setText(shown(v));
                    // The model's copy is updated too, so that when the window redraws from the
                    // model it does not bring back the untranslated caption.
                    if (ControlState *s = state(name))
                        s->text = text(shown(v));
                });
        } else if (auto *check = qobject_cast<QCheckBox *>(&widget)) {
            if (tag != 0)
                return;
            line(
                name, [&] { return storedCaption(text(check->text())); },
                [&](const std::string &v) { check->setText(shown(v)); });
        } else if (auto *button = qobject_cast<QPushButton *>(&widget)) {
            line(
                name, [&] { return storedCaption(text(button->text())); },
                [&](const std::string &v) {
                    button->setText(shown(v));
                    if (ControlState *s = state(name))
                        s->text = text(shown(v));
                });
        } else if (auto *group = qobject_cast<QGroupBox *>(&widget)) {
            line(
                name, [&] { return storedCaption(text(group->title())); },
                [&](const std::string &v) { group->setTitle(shown(v)); });
        } else if (auto *combo = qobject_cast<QComboBox *>(&widget)) {
            if (tag != 0)
                return;
            applyList(
                name, widget,
                [&] {
                    std::vector<std::string> items;
                    items.reserve(static_cast<size_t>(combo->count()));
                    for (int i = 0; i < combo->count(); ++i)
                        items.push_back(text(combo->itemText(i)));
                    return items;
                },
                [&](int i, const QString &item) {
                    combo->setItemText(i, item);
                    if (ControlState *s = state(name)) {
                        // On first use the model's item list is copied from the combo box, so that
                        // index i can be replaced without losing the other items.
                        if (s->items.empty())
                            for (int j = 0; j < combo->count(); ++j)
                                s->items.push_back(text(combo->itemText(j)));
                        if (i < static_cast<int>(s->items.size()))
                            s->items[i] = text(item);
                    }
                });
        } else if (!radioItems(&widget).empty()) {
            const auto buttons = radioItems(&widget);
            applyList(
                name, widget,
                [&] {
                    std::vector<std::string> items;
                    items.reserve(buttons.size());
                    for (QRadioButton *b : buttons)
                        items.push_back(text(b->text()));
                    return items;
                },
                [&](int i, const QString &item) { buttons[i]->setText(item); });
        } else if (QLabel *caption = captionOf(widget)) {
            // Edits show their caption beside them: the line holds that caption.
            line(
                name, [&] { return storedCaption(text(caption->text())); },
                [&](const std::string &v) { caption->setText(shown(v)); });
        }
    }

    // A label's caption as the window shows it, without the link markup of the window.
    std::string labelCaption(const QLabel &label, const std::string &name) const
    {
        // The model's text comes first, then the caption the control spec gives, and only then the
        // label's raw text.
        if (const ControlState *s = state(name); s && !s->text.empty())
            return s->text;
        if (const ControlSpec *spec = findControl(name))
            return spec->caption;
        return text(label.text());
    }

    QLabel *captionOf(QWidget &widget) const
    {
        auto it = m_captions.find(&widget);
        return it == m_captions.end() ? nullptr : it->second;
    }

    // Radio groups and combo boxes: the caption (the one beside the control, empty when
    // none) and the items, ";"-separated; only items that exist are replaced.
    template <typename Items, typename SetItem>
    void applyList(const std::string &name, QWidget &widget, Items items, SetItem setItem)
    {
        QLabel *caption = captionOf(widget);
        // The current items are read before the line is applied, so their count limits how many
        // stored items are used.
        const std::vector<std::string> current = items();
        line(
            name, [&] { return listValue(caption ? text(caption->text()) : std::string(), current); },
            [&](const std::string &v) {
                const std::vector<std::string> fields = listFields(v);
                // An empty caption field leaves the caption as it is. Caption and items go through
                // adminText only, not through shownCaption as other lines do.
                if (caption && !fields[0].empty())
                    caption->setText(qs(adminText(fields[0], m_charset)));
                // Field 0 is the caption, so field i sets item i-1. Example: "Tryb;A;B;C" on a
                // two-item combo sets items 0 and 1 to A and B, and C is ignored.
                for (size_t i = 1; i < fields.size() && i - 1 < current.size(); ++i)
                    setItem(static_cast<int>(i - 1), qs(adminText(fields[i], m_charset)));
            });
    }

    void hint(QWidget &widget, const std::string &name)
    {
        // A stored hint overrides the tooltip. Without one, an existing tooltip is written as the
        // hint, and a widget with neither gets no hint line.
        const std::string stored = m_file.hint(name);
        if (!stored.empty())
            widget.setToolTip(shown(stored));
        else if (!widget.toolTip().isEmpty())
            m_file.addHint(name, storedCaption(text(widget.toolTip())));
    }

    QWidget &m_window;
    AdminLanguageFile m_file;
    int m_charset;
    FormModel *m_model;
    std::map<QWidget *, QLabel *> m_captions;
};

} // namespace

QString translateWidgets(QWidget &window, const std::string &folder, int charset, FormModel *model)
{
    // The Translator lives only for this call; its language file section is named by the window's
    // objectName.
    return Translator(window, folder, charset, model).run();
}

} // namespace velano::admin
