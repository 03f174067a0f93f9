/*
 * Builds the sticker page and connects each control through widgets::guardedSlot under its own
 * name. showCategory is the one refresh: it rebuilds the icon list for the current category and
 * clears the preview, and picking a category, adding a category and removing pictures all end in
 * it; adding pictures ends in it when the same category is still shown. Adding pictures runs
 * through runPatternJob while m_wait shows the page as busy. Its finish callback selects the last
 * stored picture and emits picturesAdded before it reports any failures.
 */
#include "gadgets_page.h"

#include "gadget_library.h"
#include "pattern_job.h"
#include "operator_guard.h"
#include "wait_panel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace velano::admin {
namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// The side of an icon tile in pixels; the grid adds room for the file name under it.
constexpr int kTileSide = 96;
constexpr int kPreviewSide = 260;

// The per-file outcome of one add job: the names addGadgetPicture returned, and the error texts of
// the files that threw.
struct AddResult {
    QStringList stored;
    QStringList failures;
};

} // namespace

GadgetsPage::GadgetsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName("GadgetsPage");
    m_categories = new QComboBox(this);
    m_categories->setObjectName("ComboGadgetCategory");
    m_categories->setMinimumWidth(220);
    auto *newCategory = new QPushButton("Nowa kategoria", this);
    newCategory->setObjectName("ButtonGadgetCategory");
    m_add = new QPushButton("Dodaj", this);
    m_add->setObjectName("ButtonGadgetAdd");
    m_remove = new QPushButton(QString::fromUtf8("Usuń"), this);
    m_remove->setObjectName("ButtonGadgetRemove");
    auto *categoryCaption = new QLabel("Kategoria", this);
    categoryCaption->setObjectName("LabelGadgetCategory");

    m_pictures = new QListWidget(this);
    m_pictures->setObjectName("ListGadgets");
    m_pictures->setViewMode(QListView::IconMode);
    m_pictures->setIconSize(QSize(kTileSide, kTileSide));
    m_pictures->setGridSize(QSize(kTileSide + 24, kTileSide + 32));
    m_pictures->setResizeMode(QListView::Adjust);
    m_pictures->setMovement(QListView::Static);
    m_pictures->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pictures->setWordWrap(true);

    m_preview = new QLabel(this);
    m_preview->setObjectName("ImageGadgetPreview");
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    // A checked background shows the picture's transparent parts.
    m_preview->setStyleSheet("QLabel { border: 1px solid #b8c8e0; background: qlineargradient(x1:0, y1:0, x2:1, "
                             "y2:1, stop:0 #f4f4f4, stop:1 #dcdcdc); }");

    auto *top = new QHBoxLayout;
    top->addWidget(categoryCaption);
    top->addWidget(m_categories);
    top->addWidget(newCategory);
    top->addStretch(1);
    top->addWidget(m_add);
    top->addWidget(m_remove);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_pictures, 1);
    middle->addWidget(m_preview, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    m_wait = new WaitPanel(this);

    connect(m_categories, &QComboBox::activated, this,
            widgets::guardedSlot(this, "GadgetCategory", [this] { showCategory(); }));
    connect(m_pictures, &QListWidget::itemSelectionChanged, this,
            widgets::guardedSlot(this, "GadgetPreview", [this] { showPreview(); }));
    connect(newCategory, &QPushButton::clicked, this, widgets::guardedSlot(this, "GadgetNewCategory", [this] {
                bool ok = false;
                const QString name =
                    QInputDialog::getText(this, "Nowa kategoria", "Nazwa", QLineEdit::Normal, QString(), &ok);
                if (ok && !name.trimmed().isEmpty())
                    addCategory(name.trimmed());
            }));
    connect(m_add, &QPushButton::clicked, this, widgets::guardedSlot(this, "GadgetAdd", [this] {
                // With no category yet, the first add creates one named Naklejki so the pictures
                // have somewhere to go.
                if (category().isEmpty())
                    addCategory(QString::fromUtf8("Naklejki"));
                const QStringList files = QFileDialog::getOpenFileNames(
                    this, "Dodaj", QString(),
                    "All(*.png *.gif *.jpg *.bmp);;Portable Network Graphics (*.png);;CompuServe GIF Image "
                    "(*.gif);;JPEG Image File (*.jpg);;Bitmap (*.bmp)");
                if (!files.isEmpty())
                    addPictures(files);
            }));
    connect(m_remove, &QPushButton::clicked, this,
            widgets::guardedSlot(this, "GadgetRemove", [this] { removeSelected(); }));
}

QString GadgetsPage::category() const
{
    return m_categories->currentText();
}

bool GadgetsPage::busy() const
{
    return m_wait->busy();
}

// Keeps the category shown before, found by its text. If it is gone, the first one is picked; with
// no categories at all, none is current.
void GadgetsPage::load()
{
    const QString shown = category();
    m_categories->clear();
    for (const std::string &name : gadgetCategories())
        m_categories->addItem(qs(name));
    const int index = m_categories->findText(shown);
    m_categories->setCurrentIndex(index >= 0 ? index : 0);
    showCategory();
}

void GadgetsPage::addCategory(const QString &name)
{
    addGadgetCategory(name.toStdString());
    // addGadgetCategory is called even for an existing name. The combo gets the name only once and
    // then shows it.
    if (m_categories->findText(name) < 0)
        m_categories->addItem(name);
    m_categories->setCurrentIndex(m_categories->findText(name));
    showCategory();
}

void GadgetsPage::addPictures(const QStringList &files)
{
    const std::string target = category().toStdString();
    // A category must exist before this is called; the Add handler makes one first when needed.
    if (target.empty())
        throw std::logic_error("no category to add the pictures to");
    m_wait->begin();
    runPatternJob(
        this,
        [target, files] {
            AddResult result;
            for (const QString &file : files) {
                try {
                    result.stored << qs(addGadgetPicture(target, file.toStdString()));
                } catch (const std::exception &error) {
                    result.failures << qs(error.what());
                }
            }
            return result;
        },
        [this, target](const JobResult<AddResult> &result) {
            // m_wait ends before anything can throw, so the busy state is cleared on every path.
            m_wait->end();
            widgets::runGuarded(this, "GadgetAdd", [&] {
                // No value means the job as a whole failed, and result.error gives the reason.
                if (!result.value)
                    throw std::runtime_error(result.error);
                // If the operator switched categories meanwhile, the list on show is left alone.
                if (category().toStdString() == target)
                    showCategory();
                if (!result.value->stored.isEmpty()) {
                    // The last stored name is matched by exact item text to select the newest
                    // picture.
                    const auto found = m_pictures->findItems(result.value->stored.last(), Qt::MatchExactly);
                    if (!found.isEmpty())
                        m_pictures->setCurrentItem(found.first());
                }
                emit picturesAdded(result.value->stored, result.value->failures);
                // On partial failure, the stored pictures are already shown and announced; the
                // reasons are then thrown inside runGuarded, one per line.
                if (!result.value->failures.isEmpty())
                    throw std::runtime_error(result.value->failures.join("\n").toStdString());
            });
        });
}

void GadgetsPage::removeSelected()
{
    const std::string shown = category().toStdString();
    // Each selected item's text is the stored picture name. The list is rebuilt once, after all
    // removals.
    for (QListWidgetItem *item : m_pictures->selectedItems())
        removeGadgetPicture(shown, item->text().toStdString());
    showCategory();
}

void GadgetsPage::showCategory()
{
    m_pictures->clear();
    m_preview->clear();
    const std::string shown = category().toStdString();
    // Add stays enabled with no category because its handler creates one; Remove needs a category.
    m_add->setEnabled(true);
    m_remove->setEnabled(!shown.empty());
    if (shown.empty())
        return;
    for (const std::string &name : gadgetPictures(shown)) {
        // A picture that fails to load still gets a tile, with an empty icon.
        const QPixmap picture(qs(gadgetPicturePath(shown, name)));
        auto *item = new QListWidgetItem(
            QIcon(picture.scaled(kTileSide, kTileSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)), qs(name),
            m_pictures);
        item->setToolTip(qs(name));
    }
}

void GadgetsPage::showPreview()
{
    const QList<QListWidgetItem *> selected = m_pictures->selectedItems();
    if (selected.isEmpty()) {
        m_preview->clear();
        return;
    }
    // Only the first selected picture is previewed, scaled to fit 8 pixels inside the frame with
    // its aspect ratio kept.
    const QPixmap picture(qs(gadgetPicturePath(category().toStdString(), selected.first()->text().toStdString())));
    m_preview->setPixmap(
        picture.scaled(kPreviewSide - 8, kPreviewSide - 8, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace velano::admin
