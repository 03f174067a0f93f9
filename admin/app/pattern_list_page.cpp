/*
 * Shows the entries of "Tła i Ramki" in a five-column grid of name, printer, "Opis", a thumbnail
 * and an "Aktywny" check. Loading, adding and refreshing a row run through runPatternJob behind
 * the waiting panel: the worker builds PatternList rows and their QImages, and the UI thread
 * copies them into m_list and the grid. Grid row i shows m_list.rows()[i], and fillGrid,
 * showPreparedRow and deleteSelected change both together. m_filling marks grid changes made by
 * the code, so itemChanged writes "Aktywny" only for the user's clicks.
 */
#include "pattern_list_page.h"

#include "admin_form.h"
#include "langtext.h"
#include "log.h"
#include "parameters_dialog.h"
#include "pattern_job.h"
#include "pattern_qt.h"
#include "operator_guard.h"
#include "wait_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace velano::admin {

namespace {

// Thumbnail height in pixels: rows are 104 pixels tall, the icons 144 by 96 (3:2), and the picture
// column 156 pixels wide.
constexpr int kPictureHeight = 96;
enum Column { Name = 0, Printer, Opis, Picture, Active };

// Called on workers inside the jobs of load and prepareRow.
QImage rowImage(const PatternRow &row)
{
    // With no picture an empty QImage is returned, so the cell stays blank.
    const std::optional<imaging::Image> picture = PatternList::rowPicture(row, kPictureHeight);
    return picture ? toQImage(*picture) : QImage();
}

} // namespace

PatternListPage::PatternListPage(AdminUi &ui, const AdminForm &form, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_form(form)
{
    setObjectName("PatternListPage");
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName("DBGrid1");
    m_grid->setHorizontalHeaderLabels({"Szablon", "Drukarka", "Opis", "", "Aktywny"});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(kPictureHeight + 8);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(Opis, QHeaderView::Stretch);
    m_grid->setColumnWidth(Picture, kPictureHeight * 3 / 2 + 12);
    m_grid->setIconSize(QSize(kPictureHeight * 3 / 2, kPictureHeight));
    // Wheel events over the rows go to eventFilter.
    m_grid->viewport()->installEventFilter(this);

    const auto make = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    auto *addFrame = make("ALButton27", toQt("Dodaj ramkę"));
    m_addBackground = make("ALButton28", toQt("Dodaj tło"));
    m_addIdentifier = make("ALButton29", toQt("Dodaj identyf."));
    auto *copy = make("Button21_list", "Kopia");
    auto *remove = make("ALButton30", toQt("Usuń"));
    m_toggle = make("ALButton31", "Odznacz wszystkie");
    auto *rebuild = make("ALButton14", "Odbuduj miniatury");
    auto *help = make("ALButton11", "Pomoc");
    auto *close = make("ALButton1", "Zamknij");

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {addFrame, m_addBackground, m_addIdentifier, copy, remove, m_toggle, rebuild})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(addFrame, &QPushButton::clicked, this,
            widgets::guardedSlot(this, "AddFrame", [this] { addEntry(imaging::kFrames); }));
    connect(m_addBackground, &QPushButton::clicked, this,
            widgets::guardedSlot(this, "AddBackground", [this] { addEntry(imaging::kBackgrounds); }));
    connect(m_addIdentifier, &QPushButton::clicked, this,
            widgets::guardedSlot(this, "AddIdentifier", [this] { addEntry(imaging::kIdentifiers); }));
    connect(copy, &QPushButton::clicked, this, widgets::guardedSlot(this, "Button21_listClick", [this] {
                if (!currentSection().empty())
                    emit copyRequested(toQt(currentSection()));
            }));
    connect(remove, &QPushButton::clicked, this,
            widgets::guardedSlot(this, "DeleteEntry", [this] { deleteSelected(); }));
    connect(rebuild, &QPushButton::clicked, this,
            widgets::guardedSlot(this, "RebuildThumbnails", [this] { load(true); }));
    connect(close, &QPushButton::clicked, this, &PatternListPage::closeRequested);
    connect(help, &QPushButton::clicked, this, [this] { emit helpRequested("ALButton11"); });
    m_wait = new WaitPanel(this);
    // "Kopia" and "Usuń" act on the selected row: there is none in an empty list.
    const auto rowButtons = [this, copy, remove] {
        const bool selected = !currentSection().empty();
        copy->setEnabled(selected);
        remove->setEnabled(selected);
    };
    connect(m_grid, &QTableWidget::currentCellChanged, this, rowButtons);
    connect(m_grid->model(), &QAbstractItemModel::rowsRemoved, this, rowButtons);
    rowButtons();
    // The check boxes are set from m_list under m_filling, so itemChanged does not write each row
    // a second time.
    connect(m_toggle, &QPushButton::clicked, this, widgets::guardedSlot(this, "ToggleAll", [this] {
                m_list.toggleAll();
                m_filling = true;
                for (int row = 0; row < m_grid->rowCount(); ++row)
                    m_grid->item(row, Active)->setCheckState(m_list.rows()[row].active ? Qt::Checked : Qt::Unchecked);
                m_filling = false;
                showToggleCaption();
            }));
    // "Aktywny": written at once.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Skips changes made by the code, other columns, and clicks before a list has loaded.
        if (m_filling || item->column() != Active || !m_list.loaded())
            return;
        widgets::runGuarded(this, "SetActive", [&] {
            m_list.setActive(static_cast<size_t>(item->row()), item->checkState() == Qt::Checked);
        });
    });
}

void PatternListPage::showToggleCaption()
{
    const std::string &folder = m_form.adminLanguageFolder();
    // toggleClears picks the caption: true offers "deselect all", false "select all".
    m_toggle->setText(toQt(m_list.toggleClears() ? getlangtext(folder, "deselectall", "Odznacz wszystkie")
                                                 : getlangtext(folder, "selectall", "Zaznacz wszystkie")));
}

void PatternListPage::load(bool rebuild)
{
    // The list and its thumbnails are made on a worker; the grid is filled when done.
    const bool mirror = m_form.mirrorMode();
    // In mirror mode only frames can be added.
    m_addBackground->setVisible(!mirror);
    m_addIdentifier->setVisible(!mirror);
    m_wait->begin();
    // The worker captures only the two flags and builds its own PatternList, so m_list is touched
    // only on the UI thread.
    runPatternJob(
        this,
        [mirror, rebuild] {
            PatternList list;
            std::vector<QImage> pictures;
            list.load(mirror, rebuild);
            for (const PatternRow &row : list.rows())
                pictures.push_back(rowImage(row));
            return std::make_pair(std::move(list), std::move(pictures));
        },
        [this](const JobResult<std::pair<PatternList, std::vector<QImage>>> &result) {
            m_wait->end();
            if (result.value) {
                // On failure the previous list and grid stay as they were and the error is only
                // logged; loaded is emitted either way.
                m_list = result.value->first;
                fillGrid(result.value->second);
            } else {
                addtolog("pattern list: " + result.error);
            }
            emit loaded();
        });
}

void PatternListPage::fillGrid(const std::vector<QImage> &pictures)
{
    m_filling = true;
    // The rows are rebuilt under m_filling so the new check items do not reach itemChanged; with
    // fewer pictures than rows the rest get empty images.
    m_grid->setRowCount(0);
    for (size_t i = 0; i < m_list.rows().size(); ++i) {
        m_grid->insertRow(static_cast<int>(i));
        setRow(static_cast<int>(i), m_list.rows()[i], i < pictures.size() ? pictures[i] : QImage());
    }
    m_filling = false;
    // Selecting the first row enables "Kopia" and "Usuń" through currentCellChanged.
    if (m_grid->rowCount() > 0)
        m_grid->selectRow(0);
}

void PatternListPage::setRow(int row, const PatternRow &entry, const QImage &picture)
{
    // The old flag is restored, not cleared, so a call from fillGrid leaves it set until the whole
    // grid is filled.
    const bool filling = m_filling;
    m_filling = true;
    m_grid->setItem(row, Name, new QTableWidgetItem(toQt(entry.name)));
    m_grid->setItem(row, Printer, new QTableWidgetItem(toQt(entry.printer)));
    m_grid->setItem(row, Opis, new QTableWidgetItem(toQt(entry.opis)));
    auto *pictureItem = new QTableWidgetItem;
    pictureItem->setData(Qt::DecorationRole, QPixmap::fromImage(picture));
    m_grid->setItem(row, Picture, pictureItem);
    auto *active = new QTableWidgetItem;
    // Not editable, only checkable, so "Aktywny" changes only through its check box.
    active->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    active->setCheckState(entry.active ? Qt::Checked : Qt::Unchecked);
    m_grid->setItem(row, Active, active);
    m_filling = filling;
}

// Runs on a worker: it reads the stored row and makes its thumbnail together.
PatternListPage::PreparedRow PatternListPage::prepareRow(const std::string &section)
{
    PatternRow row = PatternList::readRow(section);
    QImage picture = rowImage(row);
    return {std::move(row), std::move(picture)};
}

void PatternListPage::showPreparedRow(const PreparedRow &prepared)
{
    // put gives the row's index in m_list; an index past the grid's last row gets a new grid row,
    // otherwise the existing row is overwritten.
    const int index = static_cast<int>(m_list.put(prepared.row));
    if (index >= m_grid->rowCount())
        m_grid->insertRow(index);
    setRow(index, m_list.rows()[static_cast<size_t>(index)], prepared.picture);
    m_grid->selectRow(index);
}

void PatternListPage::refreshRow(const std::string &section)
{
    m_wait->begin();
    runPatternJob(
        this, [section] { return prepareRow(section); },
        [this, section](const JobResult<PreparedRow> &result) {
            m_wait->end();
            // failed logs and shows the error; the grid keeps its rows.
            if (!result.value)
                return failed("pattern row", result.error);
            showPreparedRow(*result.value);
            emit rowRefreshed(toQt(section));
        });
}

void PatternListPage::selectRow(const std::string &section)
{
    // A section not in the list leaves the selection as it is.
    if (const std::optional<size_t> index = m_list.find(section))
        m_grid->selectRow(static_cast<int>(*index));
}

std::string PatternListPage::currentSection() const
{
    const int row = m_grid->currentRow();
    // Empty when there is no current row or the grid has more rows than m_list.
    return row >= 0 && row < static_cast<int>(m_list.rows().size()) ? m_list.rows()[row].name : std::string();
}

void PatternListPage::addEntry(const std::string &prefix)
{
    // Cancelling the dialog adds nothing.
    ParametersDialog dialog(prefix, m_form.adminLanguageFolder(), this);
    if (dialog.exec() == QDialog::Accepted)
        addEntry(prefix, dialog.params());
}

void PatternListPage::addEntry(const std::string &prefix, const NewEntryParams &params)
{
    m_wait->begin();
    runPatternJob(
        this, [prefix, params] { return prepareRow(AddEntry(prefix, params)); },
        [this](const JobResult<PreparedRow> &result) {
            m_wait->end();
            if (!result.value)
                return failed("pattern add", result.error);
            showPreparedRow(*result.value);
            emit entryAdded(toQt(result.value->row.name));
        });
}

bool PatternListPage::busy() const
{
    return m_wait->busy();
}

void PatternListPage::failed(const char *what, const std::string &error)
{
    addtolog(std::string(what) + ": " + error);
    QMessageBox::warning(this, windowTitle(), toQt(error));
}

void PatternListPage::deleteSelected()
{
    const std::string section = currentSection();
    if (section.empty())
        return;
    // "message7" asks for confirmation; a refusal ends here.
    if (!m_ui.showMessage("message7", getlangtext(m_form.adminLanguageFolder(), "message7", "Czy usunąć?"), true))
        return;
    try {
        // A refusal is a text key shown in the admin language, falling back to the Polish text; an
        // exception is shown as a warning. In both cases the list and grid are unchanged.
        if (const std::optional<std::string> refusal = DeleteEntry(section)) {
            m_ui.showMessage(
                *refusal, getlangtext(m_form.adminLanguageFolder(), *refusal, "Nie można usunąć ostatniego tła/ramki"),
                false);
            return;
        }
    } catch (const std::exception &error) {
        QMessageBox::warning(this, windowTitle(), toQt(error.what()));
        return;
    }
    // The index is looked up before remove, which takes the section out of m_list.
    const std::optional<size_t> index = m_list.find(section);
    m_list.remove(section);
    if (index)
        m_grid->removeRow(static_cast<int>(*index));
    emit entryDeleted(toQt(section));
}

bool PatternListPage::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel moves between rows rather than scrolling.
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
        // Wheel down (negative y) moves one row forward, up one back; the clamp keeps 0 to
        // rowCount-1, so with no current row (-1) and wheel up, -2 clamps to row 0.
        const int step = static_cast<QWheelEvent *>(event)->angleDelta().y() < 0 ? 1 : -1;
        const int row = std::clamp(m_grid->currentRow() + step, 0, std::max(m_grid->rowCount() - 1, 0));
        if (m_grid->rowCount() > 0)
            m_grid->selectRow(row);
        // The event is consumed even on an empty grid, so the wheel never scrolls it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velano::admin
