/*
 * Edits one pattern entry of a library: a grid of page fields across the top, a DesignSurface in a
 * scroll area, and a tool column holding the area tools and the caller's overlay tab pages.
 * m_entry is the entry being edited. The show*Fields methods copy it into the controls with
 * m_showing set, so the change signals this raises are ignored, and the read*Fields methods copy
 * the controls back before the entry is stored or copied. Every user edit goes through
 * markChanged(), which sets the model's patternsChanged flag. store() writes a snapshot either on
 * the spot or on a worker behind the WaitPanel, and runPick() runs picture imports on a worker and
 * drops the result if another entry has been opened since.
 */
#include "pattern_detail_page.h"

#include "admin_form.h"
#include "area_shape.h"
#include "design_surface.h"
#include "form_controls.h"
#include "langtext.h"
#include "log.h"
#include "pattern_imports.h"
#include "pattern_job.h"
#include "pattern_pickers.h"
#include "pattern_qt.h"
#include "operator_guard.h"
#include "wait_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace velano::admin {

namespace {

// A widget named by its control name (the admin language file and the tests find it so).
template <typename Widget, typename... Args> Widget *named(const char *name, Args &&...args)
{
    // Constructor arguments are forwarded unchanged, so a caption and parent reach the widget's
    // own constructor in that order.
    auto *widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(name);
    return widget;
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    return named<QPushButton>(name, caption, parent);
}

QLineEdit *edit(const char *name, QWidget *parent)
{
    return named<QLineEdit>(name, parent);
}

QCheckBox *check(const char *name, const QString &caption, QWidget *parent)
{
    return named<QCheckBox>(name, caption, parent);
}

} // namespace

PatternDetailPage::PatternDetailPage(AdminUi &ui, AdminForm &form, QWidget *overlayPages, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_form(form), m_model(form.model())
{
    setObjectName("PatternDetailPage");
    m_surface = new DesignSurface(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName("ScrollBox1");
    scroll->setWidget(m_surface);
    scroll->setAlignment(Qt::AlignCenter);

    // The tools beside the surface scroll on their own when the window is low.
    auto *tools = new QWidget(this);
    // The tools widget is kept so that eventFilter() can recognise it and fitToolColumn() can
    // measure it.
    m_tools = tools;
    auto *right = new QVBoxLayout(tools);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(buildAreaTools());
    // Overlay pages are used only when the caller passes a QTabWidget. With anything else, none of
    // the overlay controls are built and the overlay members stay null, which is why the overlay
    // show and read methods check each control.
    if (auto *tabs = qobject_cast<QTabWidget *>(overlayPages)) {
        buildOverlayPages(tabs);
        // The tab widget is reparented into the tool column, so from here on it scrolls with the
        // area tools.
        tabs->setParent(tools);
        // Every page caption stays in sight, in small type, rather than behind scroll arrows.
        QFont small = tabs->tabBar()->font();
        small.setPointSize(8);
        tabs->tabBar()->setFont(small);
        tabs->setUsesScrollButtons(false);
        tabs->setElideMode(Qt::ElideNone);
        right->addWidget(tabs);
    }
    right->addStretch();
    m_toolScroll = new QScrollArea(this);
    m_toolScroll->setWidget(tools);
    m_toolScroll->setWidgetResizable(true);
    m_toolScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_toolScroll->setFrameShape(QFrame::NoFrame);
    // The filter watches the tools widget for layout requests, so the column width follows any
    // change in what the tools need.
    tools->installEventFilter(this);
    fitToolColumn();

    auto *middle = new QHBoxLayout;
    middle->addWidget(scroll, 1);
    middle->addWidget(m_toolScroll);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildFields());
    layout->addLayout(middle, 1);

    m_wait = new WaitPanel(this);

    // A drag on the surface has already changed the layout, so the fields are refreshed from it.
    // m_showing is true while fields are being filled, and the flag is then left alone.
    connect(m_surface, &DesignSurface::areaChanged, this, [this] {
        showAreaFields();
        markChanged();
        // A dragged area is a change of the layout as much as one typed in: the zoom
        // switch, which opens the entry again, offers to store it first.
        if (m_entry && !m_showing)
            m_entry->layout.layoutChanged = true;
    });
    m_entryControls.push_back(tools);
    showNoEntry();
}

PatternDetailPage::~PatternDetailPage() = default;

void PatternDetailPage::fitToolColumn()
{
    // As wide as the tools need: the page captions change with the language and the mode.
    const int bar = m_toolScroll->verticalScrollBar()->sizeHint().width();
    // The width is the tools' minimum width plus the vertical scroll bar and a 4 pixel margin; for
    // example, tools needing 250 with a bar of 17 give a fixed width of 271. Because the
    // horizontal bar is always off, a narrower column would cut the tools off.
    m_toolScroll->setFixedWidth(m_tools->minimumSizeHint().width() + bar + 4);
}

bool PatternDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    // A LayoutRequest on the tools means their size hint may have changed, for example after new
    // captions. The event is still passed on, so it is never swallowed here.
    if (watched == m_tools && event->type() == QEvent::LayoutRequest)
        fitToolColumn();
    return QWidget::eventFilter(watched, event);
}

QSpinBox *PatternDetailPage::spin(const char *name, int low, int high)
{
    auto *s = new QSpinBox(this);
    s->setObjectName(name);
    s->setRange(low, high);
    // With keyboard tracking off, valueChanged is emitted when the value is committed or stepped,
    // not on each typed digit, so the area tools do not redraw the surface halfway through a
    // number.
    s->setKeyboardTracking(false);
    // Every spin is registered by its name, and the rest of the page finds it only through
    // m_spins.at(), which throws for a name that was never registered.
    m_spins[name] = s;
    return s;
}

QWidget *PatternDetailPage::buildFields()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    m_templates = new QComboBox(box);
    m_templates->setObjectName("ComboBox8");
    m_active = check("CheckBox19", "Aktywny", box);
    m_printers = new QComboBox(box);
    m_printers->setObjectName("ComboBox9");
    m_printers->setEditable(true);
    m_paper = edit("Edit1", box);
    m_picture = edit("edTlo", box);
    m_picture->setReadOnly(true);
    m_opis = edit("edopis", box);
    m_cutWidth = check("cat_width", toQt("Twórz dla pionowych cięcie"), box);
    auto *size = new QHBoxLayout;
    size->addWidget(spin("w_f", 1, 1000));
    size->addWidget(new QLabel("x", box));
    size->addWidget(spin("h_f", 1, 1000));
    size->addWidget(new QLabel("[mm]", box));
    auto *reapply = button("SpeedButton1", "Popraw", box);
    size->addWidget(reapply);
    auto *browse = button("browseTlo", toQt("…"), box);
    auto *picture = new QHBoxLayout;
    picture->addWidget(m_picture);
    picture->addWidget(browse);
    auto *zoom = button("Image21", toQt("Powiększ"), box);
    auto *save = button("Button20", "Zapisz", box);
    auto *copy = button("Button21", "Kopia", box);
    auto *back = button("Button23", "Zamknij", box);
    auto *help = button("ALButton12", "Pomoc", box);

    grid->addWidget(named<QLabel>("lbSzablon", "Szablon", box), 0, 0);
    grid->addWidget(m_templates, 0, 1);
    grid->addWidget(m_active, 0, 2);
    grid->addWidget(named<QLabel>("lbWymiary", "Wymiary", box), 0, 3);
    grid->addLayout(size, 0, 4);
    grid->addWidget(named<QLabel>("lbDrukarka", "Drukarka", box), 1, 0);
    grid->addWidget(m_printers, 1, 1);
    grid->addWidget(named<QLabel>("lbPapier", "Papier", box), 1, 3);
    grid->addWidget(m_paper, 1, 4);
    grid->addWidget(named<QLabel>("lbTlo", toQt("Tło/Ramka"), box), 2, 0);
    grid->addLayout(picture, 2, 1);
    grid->addWidget(m_cutWidth, 2, 2);
    grid->addWidget(named<QLabel>("lbOpis", "Opis", box), 2, 3);
    grid->addWidget(m_opis, 2, 4);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {zoom, save, copy, help, back})
        buttons->addWidget(b);
    grid->addLayout(buttons, 0, 5, 3, 1);

    // guardedSlot wraps the handler under the name "ComboBox8Change". store(true, true) waits for
    // the write, so the edits are on disk before openEntry() replaces m_entry. If the operator
    // declines, the edits are dropped when the other entry opens.
    connect(m_templates, &QComboBox::activated, this, widgets::guardedSlot(this, "ComboBox8Change", [this](int index) {
                const QString name = m_templates->itemText(index);
                // The edits of the entry shown are offered for storing before another is opened.
                if (m_entry && m_entry->name.section() != name.toStdString() && m_model.patternsChanged() &&
                    ask("message75", "Czy zapisać ustawienia"))
                    store(true, true);
                openEntry(name.toStdString());
                emit templateChosen(name);
            }));
    for (QLineEdit *e : {m_paper, m_opis})
        connect(e, &QLineEdit::textEdited, this, [this] { markChanged(); });
    for (QCheckBox *c : {m_active, m_cutWidth})
        connect(c, &QCheckBox::clicked, this, [this] { markChanged(); });
    connect(m_printers, &QComboBox::activated, this, [this] { markChanged(); });
    for (const char *name : {"w_f", "h_f"})
        connect(m_spins.at(name), &QSpinBox::valueChanged, this, [this] { markChanged(); });
    // "Popraw" stores without a thumbnail on a worker, and the continuation runs only after a
    // successful store, so the entry is opened again from what was just written.
    connect(reapply, &QPushButton::clicked, this, widgets::guardedSlot(this, "SpeedButton1Click", [this] {
                if (!m_entry)
                    return;
                // Stored off the UI thread, then opened again in the new size.
                store(false, false, [this](const std::string &section) { openEntry(section); });
            }));
    connect(browse, &QPushButton::clicked, this, widgets::guardedSlot(this, "ChoosePicture", [this] {
                if (!m_entry)
                    return;
                // Identifier entries have no background or frame picture, so the operator is told
                // and no file dialog opens.
                if (m_entry->name.prefix == imaging::kIdentifiers)
                    return tell("message22", "Opcja niedostępna");
                const bool backgrounds = m_entry->name.prefix == imaging::kBackgrounds;
                const QString file = QFileDialog::getOpenFileName(
                    this, toQt("Tło/Ramka"), QString(),
                    backgrounds ? "JPEG Image File (*.jpg)"
                                : "All(*.png *.gif);;Portable Network Graphics (*.png);;CompuServe GIF Image (*.gif)");
                if (!file.isEmpty())
                    choosePicture(file);
            }));
    connect(zoom, &QPushButton::clicked, this, widgets::guardedSlot(this, "ToggleZoom", [this] { toggleZoom(); }));
    connect(save, &QPushButton::clicked, this, widgets::guardedSlot(this, "Button20Click", [this] { this->save(); }));
    connect(back, &QPushButton::clicked, this, &PatternDetailPage::backToList);
    connect(help, &QPushButton::clicked, this, [this] { emit helpRequested("ALButton12"); });
    // Without an entry only "Szablon", "Pomoc" and "Zamknij" have something to do.
    for (QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != m_templates && w != back && w != help && !qobject_cast<QLabel *>(w))
            m_entryControls.push_back(w);
    connect(copy, &QPushButton::clicked, this, widgets::guardedSlot(this, "Button21Click", [this] { copyShown(); }));
    return box;
}

QWidget *PatternDetailPage::buildAreaTools()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    // Two fields a row, each with its caption (the caption's buddy is the field, so the
    // language file names the caption by the field's name).
    const auto pairRow = [this](QGridLayout *grid, int row, const std::pair<const char *, QSpinBox *>(&fields)[2]) {
        for (int i = 0; i < 2; ++i) {
            auto *caption = new QLabel(toQt(fields[i].first), grid->parentWidget());
            caption->setBuddy(fields[i].second);
            fields[i].second->setParent(grid->parentWidget());
            grid->addWidget(caption, row, i * 2);
            grid->addWidget(fields[i].second, row, i * 2 + 1);
        }
    };
    const auto grid = [](QGroupBox *group) {
        auto *g = new QGridLayout(group);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        g->setVerticalSpacing(4);
        return g;
    };

    auto *current = named<QGroupBox>("group_edTop", "Aktualne ustawienia wybranego", box);
    QGridLayout *form = grid(current);
    // Position limits run from -10000 to 10000 and sizes from 0 to 10000. The area number is
    // limited to 1 to kMaxAreas, and the rotation to -360 to 720.
    pairRow(form, 0, {{"Góra", spin("edTop", -10000, 10000)}, {"Lewa", spin("edLeft", -10000, 10000)}});
    pairRow(form, 1, {{"Szerokość", spin("edWith_", 0, 10000)}, {"Wysokość", spin("edHigth_", 0, 10000)}});
    pairRow(form, 2, {{"Nr", spin("edNr", 1, kMaxAreas)}, {"Obrót", spin("edRotate", -360, 720)}});
    m_sizeLabel = new QLabel(current);
    m_sizeLabel->setObjectName("lbHandW");
    form->addWidget(m_sizeLabel, 3, 0, 1, 4);
    auto *row = new QHBoxLayout;
    auto *prev = button("butPrev", "<", current);
    auto *apply = button("butAkual", "Popraw", current);
    auto *next = button("btnext", ">", current);
    row->addWidget(prev);
    row->addWidget(apply, 1);
    row->addWidget(next);
    form->addLayout(row, 4, 0, 1, 4);
    auto *areaButtons = new QHBoxLayout;
    auto *newArea = button("Button18", "Nowy obszar", current);
    auto *deleteArea = button("Button19", toQt("Usuń obszar"), current);
    areaButtons->addWidget(newArea);
    areaButtons->addWidget(deleteArea);
    form->addLayout(areaButtons, 5, 0, 1, 4);

    auto *all = named<QGroupBox>("group_widthinx", "Zmien ustawienia dla wszystkich", box);
    QGridLayout *allForm = grid(all);
    pairRow(allForm, 0, {{"Szerokość", spin("widthinx", 0, 10000)}, {"Wysokość", spin("higthinx", 0, 10000)}});
    pairRow(allForm, 1,
            {{"Przesuń w dół", spin("offtop", -10000, 10000)}, {"Przesuń w prawo", spin("offletf", -10000, 10000)}});
    auto *applyAll = button("butPopraw", "Popraw", all);
    allForm->addWidget(applyAll, 2, 0, 1, 4);

    auto *generate = named<QGroupBox>("group_illinie", "Generuj nowe obszary", box);
    QGridLayout *genForm = grid(generate);
    pairRow(genForm, 0, {{"Linie", spin("illinie", 1, 25)}, {"Kolumny", spin("ilkol", 1, 25)}});
    auto *generateButton = button("IndexBtn", "Generuj", generate);
    genForm->addWidget(generateButton, 1, 0, 1, 4);

    layout->addWidget(current);
    layout->addWidget(all);
    layout->addWidget(generate);

    // Every area tool first copies all the area fields into the layout, so the operation works on
    // what is on screen. It does nothing without an entry or while fields are being filled by the
    // page itself, which stops showAreaFields() from setting off the tools again.
    const auto areaTool = [this](auto operation) {
        return widgets::guardedSlot(this, "AreaTool", [this, operation] {
            if (!m_entry || m_showing)
                return;
            readAreaFields();
            operation(m_entry->layout);
            afterAreaChange();
        });
    };
    connect(apply, &QPushButton::clicked, this, areaTool([](LayoutModel &l) { l.applyToSelected(); }));
    connect(prev, &QPushButton::clicked, this, areaTool([](LayoutModel &l) { l.selectPrevious(); }));
    connect(next, &QPushButton::clicked, this, areaTool([](LayoutModel &l) { l.selectNext(); }));
    connect(newArea, &QPushButton::clicked, this, areaTool([](LayoutModel &l) { l.newArea(); }));
    connect(deleteArea, &QPushButton::clicked, this, areaTool([](LayoutModel &l) { l.deleteArea(); }));
    connect(applyAll, &QPushButton::clicked, this, areaTool([](LayoutModel &l) { l.applyToAll(); }));
    connect(generateButton, &QPushButton::clicked, this,
            areaTool([](LayoutModel &l) { l.generateAreas(l.bulk.rows, l.bulk.columns); }));
    // Typing a position, size or angle acts at once on the selected area, like the "Popraw" button
    // next to it.
    for (const char *name : {"edTop", "edLeft", "edWith_", "edHigth_", "edRotate"})
        connect(m_spins.at(name), &QSpinBox::valueChanged, this, areaTool([](LayoutModel &l) { l.applyToSelected(); }));
    // Changing a bulk value acts at once on every area, like the "Popraw" in that group.
    for (const char *name : {"offtop", "offletf", "widthinx", "higthinx"})
        connect(m_spins.at(name), &QSpinBox::valueChanged, this, areaTool([](LayoutModel &l) { l.applyToAll(); }));
    for (const char *name : {"illinie", "ilkol"})
        connect(m_spins.at(name), &QSpinBox::valueChanged, this, [this] {
            if (!m_entry || m_showing)
                return;
            // Rows and columns are only recorded here. New areas are made only by "Generuj", which
            // is why this change does not call markChanged().
            m_entry->layout.setGrid(m_spins.at("illinie")->value(), m_spins.at("ilkol")->value());
            showAreaFields();
        });
    return box;
}

void PatternDetailPage::buildOverlayPages(QWidget *pages)
{
    auto *tabs = static_cast<QTabWidget *>(pages);
    // Each page gets a form of its own at its top, beside whatever the page holds already.
    const auto page = [&](const char *name) -> QFormLayout * {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == name) {
                QWidget *holder = tabs->widget(i);
                auto *box = new QWidget(holder);
                box->setObjectName(QString(name) + "_fields");
                auto *form = new QFormLayout(box);
                if (auto *layout = qobject_cast<QBoxLayout *>(holder->layout()))
                    layout->insertWidget(0, box);
                else if (!holder->layout())
                    (new QVBoxLayout(holder))->addWidget(box);
                return form;
            }
        return nullptr;
    };
    // Every overlay edit reads all overlay fields back into the entry, redraws the overlays and
    // marks the change. Like the area tools, it does nothing while fields are being filled.
    const auto overlayChanged = [this] {
        if (!m_entry || m_showing)
            return;
        readOverlayFields();
        m_surface->showOverlays();
        markChanged();
    };
    const auto popraw = [&](QFormLayout *form, const char *name) {
        auto *b = button(name, "Popraw", form->parentWidget());
        form->addRow(b);
        // Besides the ordinary overlay update, "Popraw" sets layoutChanged, so the zoom switch
        // offers to store the entry before opening it again.
        connect(b, &QPushButton::clicked, this, widgets::guardedSlot(this, "Popraw", [this, overlayChanged] {
                    overlayChanged();
                    if (m_entry)
                        m_entry->layout.layoutChanged = true;
                }));
    };
    const auto spins = [&](QFormLayout *form, std::initializer_list<std::pair<const char *, const char *>> fields) {
        for (const auto &[name, caption] : fields) {
            // The range reaches 16777215 so that these spins can carry any value the entry holds
            // for an overlay.
            QSpinBox *s = spin(name, -10000, 16777215);
            s->setParent(form->parentWidget());
            form->addRow(toQt(caption), s);
            connect(s, &QSpinBox::valueChanged, this, overlayChanged);
        }
    };
    const auto colour = [&](QFormLayout *form, const char *name, const char *caption) {
        auto *picker = new ColourButton(name, form->parentWidget());
        m_colours[name] = picker;
        form->addRow(toQt(caption), picker);
        connect(picker, &ColourButton::colourChosen, this, overlayChanged);
    };
    const auto fontPicker = [&](QFormLayout *form, FontButton *&field, const char *name, const char *caption) {
        field = new FontButton(name, form->parentWidget());
        form->addRow(toQt(caption), field);
        connect(field, &FontButton::familyChosen, this, overlayChanged);
    };
    const auto text = [&](QFormLayout *form, QLineEdit *&field, const char *name, const char *caption) {
        field = edit(name, form->parentWidget());
        form->addRow(toQt(caption), field);
        connect(field, &QLineEdit::textEdited, this, overlayChanged);
    };

    if (QFormLayout *f = page("TabSheet7")) {
        spins(f, {{"labakt", "góra"}, {"labakt_", "lewa"}});
        text(f, m_captionText, "labtxt", "Tekst");
        fontPicker(f, m_captionFont, "FontComboBox6", "Nazwa");
        colour(f, "ColorComboBox6", "Kolor");
        spins(f, {{"rsSuperEdit24", "Rozmiar"}});
        popraw(f, "PoprawText");
    }
    if (QFormLayout *f = page("TabSheet8")) {
        spins(f, {{"llogoy", "góra"}, {"llogox", "lewa"}, {"llogow", "szerokość"}, {"llogoh", "wysokość"}});
        text(f, m_logoFile, "llogo", "Plik");
        m_logoFile->setReadOnly(true);
        auto *browse = button("browseLogo", toQt("…"), f->parentWidget());
        f->addRow(browse);
        m_logoProportion = check("chprop", "Proporcja", f->parentWidget());
        f->addRow(m_logoProportion);
        popraw(f, "PoprawLogo");
        connect(browse, &QPushButton::clicked, this, widgets::guardedSlot(this, "ChooseLogo", [this] {
                    if (!m_entry)
                        return;
                    const QString file = QFileDialog::getOpenFileName(
                        this, "Logo", QString(),
                        "All(*.gif *.png);;CompuServe GIF Image (*.gif);;Portable Network Graphics (*.png)");
                    if (!file.isEmpty())
                        chooseLogo(file);
                }));
        // "Proporcja": the other side follows the one changed.
        connect(m_spins.at("llogow"), &QSpinBox::valueChanged, this, [this](int width) {
            if (!m_entry || m_showing || !m_logoProportion->isChecked())
                return;
            // Proportion is switched on in the entry before the resize, so the other side follows
            // the one that was changed.
            m_entry->logo.proportional = true;
            m_entry->logo.setWidth(width);
            showOverlayFields();
            m_surface->showOverlays();
        });
        connect(m_spins.at("llogoh"), &QSpinBox::valueChanged, this, [this](int height) {
            if (!m_entry || m_showing || !m_logoProportion->isChecked())
                return;
            m_entry->logo.proportional = true;
            m_entry->logo.setHeight(height);
            showOverlayFields();
            m_surface->showOverlays();
        });
    }
    if (QFormLayout *f = page("TabSheet9")) {
        m_background = edit("edTlo_", f->parentWidget());
        m_background->setReadOnly(true);
        f->addRow(toQt("Tło dla ramki"), m_background);
        auto *browse = button("browseTloRamki", toQt("…"), f->parentWidget());
        f->addRow(browse);
        connect(browse, &QPushButton::clicked, this, widgets::guardedSlot(this, "ChooseFrameBackground", [this] {
                    if (!m_entry)
                        return;
                    const QString file =
                        QFileDialog::getOpenFileName(this, toQt("Tło dla ramki"), QString(), "JPEG Image File (*.jpg)");
                    if (!file.isEmpty())
                        chooseFrameBackground(file);
                }));
    }
    if (QFormLayout *f = page("TabSheet10")) {
        text(f, m_id, "opis_ident", "Opis");
        text(f, m_maskId, "maska_id", "Maska");
        text(f, m_titleId, "edtitle_id", "Tytuł");
        // "Opis" and "Maska" pictures are copied into "lang_pol/patterns/".
        const std::pair<QLineEdit *, QString> browsers[] = {
            {m_id, "All(*.jpg *.png);;Portable Network Graphics(*.png);;JPEG Image File (*.jpg)"},
            {m_maskId, "Portable Network Graphics (*.png)"}};
        // The field pointer goes to chooseIdentifierFile() as its object name, and that method
        // maps the name back to the field.
        for (const auto &[field, filter] : browsers) {
            auto *browse = button(field == m_id ? "browseOpis" : "browseMaska", toQt("…"), f->parentWidget());
            f->addRow(browse);
            connect(browse, &QPushButton::clicked, this,
                    widgets::guardedSlot(this, "ChooseIdentifierFile", [this, field = field, filter = filter] {
                        const QString file = QFileDialog::getOpenFileName(this, windowTitle(), QString(), filter);
                        if (!file.isEmpty())
                            chooseIdentifierFile(field->objectName(), file);
                    }));
        }
    }
    if (QFormLayout *f = page("TabSheet11")) {
        spins(f, {{"RxSpinEdit7", "góra"},
                  {"RxSpinEdit8", "lewa"},
                  {"RxSpinEdit9", "szerokość"},
                  {"RxSpinEdit10", "wysokość"}});
        colour(f, "ColorComboBox7", "Kolor");
        spins(f, {{"rsSuperEdit30", "Rozmiar"}});
        // The entry's "write_fotoo": the guest signs this pattern.
        m_signatureShow = check("ALCheckBox3", toQt("Pokaż"), f->parentWidget());
        f->addRow(m_signatureShow);
        connect(m_signatureShow, &QCheckBox::clicked, this, overlayChanged);
        popraw(f, "PoprawPodpis");
    }
    if (QFormLayout *f = page("TabSheet12")) {
        spins(f, {{"labc", "góra"}, {"labc_", "lewa"}});
        fontPicker(f, m_codeFont, "FontComboBox7", "Czcionka");
        colour(f, "ColorComboBox8", "Kolor");
        spins(f, {{"RxSpinEdit13", "Rozmiar"}});
        m_codeShow = check("shcode", toQt("Pokaż"), f->parentWidget());
        f->addRow(m_codeShow);
        connect(m_codeShow, &QCheckBox::clicked, this, overlayChanged);
        popraw(f, "PoprawKod");
    }
}

void PatternDetailPage::copyShown()
{
    if (!m_entry)
        return;
    // The shown controls are read into the entry first, so the copy holds the unsaved edits as
    // well.
    readPageFields();
    readOverlayFields();
    // With no name returned, nothing happens. Otherwise the copy is added to the list and opened,
    // then stored with a thumbnail on a worker.
    if (const std::optional<EntryName> copyName = storeAsNewEntry(*m_entry)) {
        addTemplate(copyName->section());
        openEntry(copyName->section());
        store(true);
    }
}

template <typename Value, typename Work, typename Use>
void PatternDetailPage::runPick(const char *where, Work work, Use use)
{
    // The picture is read and written off the UI thread; the entry it was meant for must
    // still be the one shown when it is done.
    const std::string section = m_entry ? m_entry->name.section() : std::string();
    m_wait->begin();
    runPatternJob(this, std::move(work), [this, where, section, use = std::move(use)](const JobResult<Value> &result) {
        m_wait->end();
        widgets::runGuarded(this, where, [&] {
            // A failed job is raised inside runGuarded, so it is handled like an exception from
            // any guarded slot.
            if (!result.value)
                throw std::runtime_error(result.error);
            // A result for an entry that is no longer shown is dropped rather than written into a
            // different entry.
            if (!section.empty() && (!m_entry || m_entry->name.section() != section))
                return;
            use(*result.value);
        });
    });
}

void PatternDetailPage::choosePicture(const QString &file)
{
    if (!m_entry)
        return;
    runPick<ImportResult>(
        "ChoosePicture",
        [prefix = m_entry->name.prefix, file = file.toStdString()] { return ChoosePicture(prefix, file); },
        [this](const ImportResult &result) {
            // The result's message is used as the language key, and the generic format text is its
            // fallback.
            if (!result.imported())
                return tell(result.message.c_str(), "Niepoprawny format pliku");
            m_picture->setText(toQt(result.fileName));
            m_entry->picture = result.fileName;
            m_surface->showEntry(m_entry.get());
            markChanged();
        });
}

void PatternDetailPage::chooseLogo(const QString &file)
{
    if (!m_entry)
        return;
    runPick<ChosenLogo>(
        "ChooseLogo", [file = file.toStdString()] { return ChooseLogo(file); },
        [this](const ChosenLogo &logo) {
            // The logo starts at the top-left corner with the size ChosenLogo reports, and it
            // keeps the state of "Proporcja" at the moment the file arrives.
            m_entry->logo = {0,
                             0,
                             logo.width,
                             logo.height,
                             logo.fileName,
                             m_logoProportion->isChecked(),
                             logo.pictureWidth,
                             logo.pictureHeight};
            showOverlayFields();
            m_surface->showOverlays();
            markChanged();
        });
}

void PatternDetailPage::chooseFrameBackground(const QString &file)
{
    if (!m_entry)
        return;
    runPick<ImportResult>(
        "ChooseFrameBackground",
        [prefix = m_entry->name.prefix, file = file.toStdString()] { return ChooseFrameBackground(prefix, file); },
        [this](const ImportResult &result) {
            // The "message1" key has its own fallback text, and any other refusal falls back to
            // the format message.
            if (!result.imported())
                return tell(result.message.c_str(),
                            result.message == "message1" ? "Opcja tylko dla ramki" : "Niepoprawny format pliku");
            m_background->setText(toQt(result.fileName));
            m_entry->background = result.fileName;
            m_surface->showEntry(m_entry.get());
            markChanged();
        });
}

void PatternDetailPage::chooseIdentifierFile(const QString &fieldName, const QString &file)
{
    // Only the two identifier fields that have browse buttons are accepted. An unknown name, or no
    // open entry, throws, and the guarded slot around the button reports it.
    QLineEdit *field = fieldName == "opis_ident" ? m_id : fieldName == "maska_id" ? m_maskId : nullptr;
    if (!field || !m_entry)
        throw std::invalid_argument("no identifier field " + fieldName.toStdString());
    runPick<ImportResult>(
        "ChooseIdentifierFile", [file = file.toStdString()] { return ChooseIdentifierFile(file); },
        [this, field](const ImportResult &result) {
            field->setText(toQt(result.fileName));
            // The text is copied from the field into the entry's id or mask right away, so the
            // stored entry picks it up.
            readOverlayFields();
            markChanged();
        });
}

void PatternDetailPage::setTemplates(const std::vector<std::string> &names)
{
    m_templates->clear();
    for (const std::string &name : names)
        m_templates->addItem(toQt(name));
}

void PatternDetailPage::addTemplate(const std::string &name)
{
    // Names are unique in the list, so adding one that is already there does nothing.
    if (m_templates->findText(toQt(name)) < 0)
        m_templates->addItem(toQt(name));
}

void PatternDetailPage::removeTemplate(const std::string &name)
{
    const int index = m_templates->findText(toQt(name));
    if (index >= 0)
        m_templates->removeItem(index);
    // Removing the entry being edited closes it as well, so the page never edits an entry that is
    // gone from the list.
    if (m_entry && m_entry->name.section() == name)
        showNoEntry();
}

void PatternDetailPage::setPrinters(const std::vector<std::string> &names)
{
    m_printers->clear();
    for (const std::string &name : names)
        m_printers->addItem(toQt(name));
}

bool PatternDetailPage::busy() const
{
    return m_wait->busy();
}

void PatternDetailPage::showNoEntry()
{
    // The surface is cleared before the entry it points at is destroyed.
    m_surface->showEntry(nullptr);
    m_entry.reset();
    m_showing = true;
    for (const char *name : {"w_f", "h_f"}) {
        // The minimum drops to 0 so that 0 can be set. The special value text is shown for the
        // minimum, so both spins look empty. showEntryFields() restores a minimum of 1.
        m_spins.at(name)->setMinimum(0);
        m_spins.at(name)->setSpecialValueText(QStringLiteral(" ")); // shown blank
        m_spins.at(name)->setValue(0);
    }
    m_picture->clear();
    m_opis->clear();
    m_paper->clear();
    m_sizeLabel->clear();
    m_showing = false;
    for (QWidget *w : m_entryControls)
        w->setEnabled(false);
    // Closing the entry drops any unsaved flag, since there is nothing left to store.
    m_model.setPatternsChanged(false);
}

void PatternDetailPage::openEntry(const std::string &section)
{
    // The first entry of an empty library is offered in "Szablon" but does not exist:
    // nothing is opened rather than an entry made up of defaults.
    if (!entryExists(section)) {
        addTemplate(section);
        m_templates->setCurrentIndex(m_templates->findText(toQt(section)));
        showNoEntry();
        return;
    }
    for (QWidget *w : m_entryControls)
        w->setEnabled(true);
    // Reopening the entry already shown keeps its current scale, while any other entry opens at
    // kOpenScale.
    const int scale = m_entry && m_entry->name.section() == section ? m_entry->layout.scale() : kOpenScale;
    m_entry = std::make_unique<EditorEntry>(OpenEntry(section, scale));
    addTemplate(section);
    m_templates->setCurrentIndex(m_templates->findText(toQt(section)));
    showEntryFields();
    m_surface->showEntry(m_entry.get());
    // "Pospis" is hidden for identifier entries. It goes into the model, so the window's
    // refresh keeps it; "Kody" follows the setting the form read at its start.
    m_model.at("TabSheet11").visible = m_entry->name.prefix != imaging::kIdentifiers;
    if (auto *tabs = findChild<QTabWidget *>(kPatternDetailPageControl)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const std::string name = tabs->widget(i)->objectName().toStdString();
            if (name == "TabSheet11" || name == "TabSheet12")
                tabs->setTabVisible(i, m_model.at(name).visible);
        }
    }
    // Filling the fields raises no change, and the entry has just been read, so the unsaved flag
    // starts cleared.
    m_model.setPatternsChanged(false);
}

void PatternDetailPage::showEntryFields()
{
    m_showing = true;
    const EditorEntry &e = *m_entry;
    for (const char *name : {"w_f", "h_f"}) {
        // The blank look set by showNoEntry() is undone before the values go in, so a real width
        // or height is never shown as blank.
        m_spins.at(name)->setSpecialValueText(QString());
        m_spins.at(name)->setMinimum(1);
    }
    m_spins.at("w_f")->setValue(e.widthMm);
    m_spins.at("h_f")->setValue(e.heightMm);
    m_active->setChecked(e.active);
    m_cutWidth->setChecked(e.cutWidth);
    // A printer named by the entry but missing from the list is added to it, so setCurrentText()
    // can select it. An empty name adds nothing.
    if (m_printers->findText(toQt(e.printer)) < 0 && !e.printer.empty())
        m_printers->addItem(toQt(e.printer));
    m_printers->setCurrentText(toQt(e.printer));
    m_paper->setText(toQt(e.paper));
    m_picture->setText(toQt(e.picture));
    m_opis->setText(toQt(e.opis));
    // m_showing is cleared before the two calls below, which each set and clear it themselves.
    m_showing = false;
    showAreaFields();
    showOverlayFields();
}

void PatternDetailPage::showAreaFields()
{
    if (!m_entry)
        return;
    m_showing = true;
    const LayoutModel &l = m_entry->layout;
    const std::pair<const char *, int> values[] = {
        {"edTop", l.fields.top},        {"edLeft", l.fields.left},   {"edWith_", l.fields.width},
        {"edHigth_", l.fields.height},  {"edNr", l.fields.number},   {"edRotate", l.fields.angle},
        {"widthinx", l.bulk.width},     {"higthinx", l.bulk.height}, {"offtop", l.bulk.offsetTop},
        {"offletf", l.bulk.offsetLeft}, {"illinie", l.bulk.rows},    {"ilkol", l.bulk.columns}};
    // Every one of these setValue() calls would otherwise trigger an area tool. m_showing makes
    // those handlers return, so filling the fields changes neither the layout nor the unsaved
    // flag.
    for (const auto &[name, value] : values)
        m_spins.at(name)->setValue(value);
    m_sizeLabel->setText(toQt(l.sizeLabel()));
    m_showing = false;
}

void PatternDetailPage::readAreaFields()
{
    // The method needs an open entry, since it dereferences m_entry without checking.
    LayoutModel &l = m_entry->layout;
    const auto v = [&](const char *name) { return m_spins.at(name)->value(); };
    // Brace lists fill members in declaration order, so each list follows the member order of the
    // layout's fields and bulk values.
    l.fields = {v("edTop"), v("edLeft"), v("edWith_"), v("edHigth_"), v("edNr"), v("edRotate")};
    l.bulk = {v("widthinx"), v("higthinx"), v("offtop"), v("offletf"), v("illinie"), v("ilkol")};
}

void PatternDetailPage::afterAreaChange()
{
    // The surface first brings its shapes into line with the layout's areas, and only then is each
    // shape with a slot repainted. Slots that have no shape are skipped.
    m_surface->syncAreas();
    for (const auto &[slot, area] : m_entry->layout.areas())
        if (TMyShape *s = m_surface->shape(slot))
            s->update();
    showAreaFields();
    markChanged();
}

void PatternDetailPage::showOverlayFields()
{
    if (!m_entry)
        return;
    m_showing = true;
    const EditorEntry &e = *m_entry;
    const std::pair<const char *, int> values[] = {{"labakt", e.caption.top},
                                                   {"labakt_", e.caption.left},
                                                   {"rsSuperEdit24", e.caption.size},
                                                   {"llogoy", e.logo.top},
                                                   {"llogox", e.logo.left},
                                                   {"llogow", e.logo.width},
                                                   {"llogoh", e.logo.height},
                                                   {"RxSpinEdit7", e.signature.top},
                                                   {"RxSpinEdit8", e.signature.left},
                                                   {"RxSpinEdit9", e.signature.width},
                                                   {"RxSpinEdit10", e.signature.height},
                                                   {"rsSuperEdit30", e.signature.penSize},
                                                   {"labc", e.code.top},
                                                   {"labc_", e.code.left},
                                                   {"RxSpinEdit13", e.code.size}};
    // Spins from overlay pages that were never built are absent from m_spins, so they are skipped.
    for (const auto &[name, value] : values)
        if (m_spins.count(name))
            m_spins.at(name)->setValue(value);
    const std::pair<const char *, int> colours[] = {{"ColorComboBox6", e.caption.colour},
                                                    {"ColorComboBox7", e.signature.colour},
                                                    {"ColorComboBox8", e.code.colour}};
    for (const auto &[name, value] : colours)
        if (m_colours.count(name))
            m_colours.at(name)->setColour(value);
    for (const auto &[field, family] : {std::pair{m_captionFont, e.caption.font}, std::pair{m_codeFont, e.code.font}})
        if (field)
            field->setFamily(toQt(family));
    const auto setText = [](QLineEdit *field, const std::string &value) {
        if (field)
            field->setText(toQt(value));
    };
    setText(m_captionText, e.caption.text);
    setText(m_logoFile, e.logo.file);
    setText(m_background, e.background);
    setText(m_id, e.id);
    setText(m_maskId, e.maskId);
    setText(m_titleId, e.titleId);
    if (m_signatureShow)
        m_signatureShow->setChecked(e.signature.show);
    if (m_codeShow)
        m_codeShow->setChecked(e.code.show);
    m_showing = false;
}

void PatternDetailPage::readOverlayFields()
{
    EditorEntry &e = *m_entry;
    // Each helper returns the control's value, or the entry's current value when that control was
    // not built, so a missing page never changes the entry.
    const auto v = [&](const char *name, int fallback) {
        return m_spins.count(name) ? m_spins.at(name)->value() : fallback;
    };
    const auto t = [](QLineEdit *field, const std::string &fallback) {
        return field ? field->text().toStdString() : fallback;
    };
    const auto c = [&](const char *name, int fallback) {
        return m_colours.count(name) ? m_colours.at(name)->colour() : fallback;
    };
    const auto f = [](FontButton *field, const std::string &fallback) {
        return field ? field->family().toStdString() : fallback;
    };
    e.caption.top = v("labakt", e.caption.top);
    e.caption.left = v("labakt_", e.caption.left);
    e.caption.colour = c("ColorComboBox6", e.caption.colour);
    e.caption.size = v("rsSuperEdit24", e.caption.size);
    e.caption.text = t(m_captionText, e.caption.text);
    e.caption.font = f(m_captionFont, e.caption.font);
    e.logo.top = v("llogoy", e.logo.top);
    e.logo.left = v("llogox", e.logo.left);
    e.logo.width = v("llogow", e.logo.width);
    e.logo.height = v("llogoh", e.logo.height);
    e.signature.top = v("RxSpinEdit7", e.signature.top);
    e.signature.left = v("RxSpinEdit8", e.signature.left);
    e.signature.width = v("RxSpinEdit9", e.signature.width);
    e.signature.height = v("RxSpinEdit10", e.signature.height);
    e.signature.colour = c("ColorComboBox7", e.signature.colour);
    e.signature.penSize = v("rsSuperEdit30", e.signature.penSize);
    if (m_signatureShow)
        e.signature.show = m_signatureShow->isChecked();
    e.code.top = v("labc", e.code.top);
    e.code.left = v("labc_", e.code.left);
    e.code.colour = c("ColorComboBox8", e.code.colour);
    e.code.size = v("RxSpinEdit13", e.code.size);
    e.code.font = f(m_codeFont, e.code.font);
    if (m_codeShow)
        e.code.show = m_codeShow->isChecked();
    e.id = t(m_id, e.id);
    e.maskId = t(m_maskId, e.maskId);
    e.titleId = t(m_titleId, e.titleId);
}

void PatternDetailPage::readPageFields()
{
    EditorEntry &e = *m_entry;
    // Like the other read methods, this needs an open entry. It is called before every store and
    // copy.
    e.widthMm = m_spins.at("w_f")->value();
    e.heightMm = m_spins.at("h_f")->value();
    e.active = m_active->isChecked();
    e.cutWidth = m_cutWidth->isChecked();
    e.printer = m_printers->currentText().toStdString();
    e.paper = m_paper->text().toStdString();
    e.picture = m_picture->text().toStdString();
    e.opis = m_opis->text().toStdString();
}

void PatternDetailPage::markChanged()
{
    // Values set by the page itself while filling fields do not count as edits.
    if (m_showing)
        return;
    m_model.setPatternsChanged(true);
}

bool PatternDetailPage::store(bool withThumbnail, bool wait, std::function<void(const std::string &)> then)
{
    // Without an entry there is nothing to write, which counts as success.
    if (!m_entry)
        return true;
    readPageFields();
    readOverlayFields();
    const std::string section = m_entry->name.section();
    // The thumbnail takes a while: the store runs on a worker unless the caller waits.
    auto copy = std::make_shared<EditorEntry>(*m_entry);
    auto work = [copy, withThumbnail] { return StoreEntry(*copy, withThumbnail); };
    auto finish = [this, copy, section, withThumbnail, then](const JobResult<StoreResult> &result) {
        if (!result.value) {
            addtolog("pattern store: " + result.error);
            QMessageBox::warning(this, windowTitle(), toQt(result.error));
            return false;
        }
        if (*result.value == StoreResult::MissingPicture) {
            tell(kMissingPictureMessage, "Brak Tła/Ramki");
            return false;
        }
        m_model.setPatternsChanged(false);
        // The picture name is copied back only if the stored entry is still the one shown. The
        // model flag is cleared in every case.
        if (m_entry && m_entry->name.section() == section) {
            m_entry->layout.patternsChanged = false;
            m_entry->picture = copy->picture;
            m_picture->setText(toQt(copy->picture));
        }
        if (withThumbnail)
            emit stored(toQt(section));
        // The continuation runs only after a successful store, never after an error or a missing
        // picture.
        if (then)
            then(section);
        return true;
    };
    // With wait set, the store runs on this thread, a thrown error becomes the result's error, and
    // the return value is the real outcome. Otherwise true is returned at once, and the outcome
    // reaches finish() later.
    if (wait) {
        JobResult<StoreResult> result;
        try {
            result.value = work();
        } catch (const std::exception &error) {
            result.error = error.what();
        }
        return finish(result);
    }
    m_wait->begin();
    runPatternJob(this, work, [this, finish](const JobResult<StoreResult> &result) {
        m_wait->end();
        widgets::runGuarded(this, "StoreEntry", [&] { finish(result); });
    });
    return true;
}

void PatternDetailPage::save(bool wait)
{
    if (!m_entry)
        return;
    // Storing at any scale other than kZoomScale needs the operator's confirmation first.
    if (m_entry->layout.scale() != kZoomScale &&
        !ask("message26", "W tym trybie zapis jest mniej dokładny. Czy zapisać"))
        return;
    store(true, wait);
}

void PatternDetailPage::toggleZoom()
{
    if (!m_entry)
        return;
    // The entry is opened again below: the store must be on disk first.
    if (m_entry->layout.layoutChanged && ask("message25", "Nie zapisano zmian. Czy zapisać"))
        save(true);
    // The scale swaps between kZoomScale and kOpenScale, and the entry is read back from disk at
    // the new scale, so unsaved edits are lost unless stored above.
    const int scale = m_entry->layout.scale() == kZoomScale ? kOpenScale : kZoomScale;
    const std::string section = m_entry->name.section();
    m_entry = std::make_unique<EditorEntry>(OpenEntry(section, scale));
    showEntryFields();
    m_surface->showEntry(m_entry.get());
}

bool PatternDetailPage::ask(const char *key, const char *text)
{
    // The text is looked up by key in the admin language folder, with the literal as fallback. The
    // true argument makes it a question, whose answer is returned.
    return m_ui.showMessage(key, getlangtext(m_form.adminLanguageFolder(), key, text), true);
}

void PatternDetailPage::tell(const char *key, const char *text)
{
    m_ui.showMessage(key, getlangtext(m_form.adminLanguageFolder(), key, text), false);
}

} // namespace velano::admin
