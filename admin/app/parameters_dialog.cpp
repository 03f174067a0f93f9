/*
 * Gathers the page size, the number of photo areas and the picture for a new library entry, then
 * hands them back through params() once the dialog is accepted. The constructor builds the
 * controls and wires them up. choosePicture() and add() each start a job through runPatternJob and
 * call setBusy(true) until the job reports back. While m_busy is set, the browse and add buttons
 * are disabled, reject() is ignored and the preview shows m_waitText. The library prefix held in
 * m_prefix selects the picture caption, the file filter, and whether "Dodaj" fits the picture to
 * the page before accepting.
 */
#include "parameters_dialog.h"

#include "langtext.h"
#include "paths.h"
#include "pattern_imports.h"
#include "pattern_job.h"
#include "pattern_qt.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velano::admin {

ParametersDialog::ParametersDialog(const std::string &prefix, const std::string &adminFolder, QWidget *parent)
    : QDialog(parent), m_prefix(prefix)
{
    setObjectName("Tparform");
    setModal(true);
    // Each caption is looked up by key in the admin language folder, and the literal is used when
    // the key is missing, so every control always gets some caption.
    const auto text = [&](const char *key, const char *fallback) {
        return toQt(getlangtext(adminFolder, key, fallback));
    };
    setWindowTitle(text("param4", "Parametry"));
    m_waitText = text("param13", "Proszę czekać…");

    auto *sizeBox = new QGroupBox(text("param7", "Rozmiar"), this);
    auto *sizeLayout = new QVBoxLayout(sizeBox);
    m_size = new QButtonGroup(this);
    // The loop gives these buttons ids 0, 1 and 2 in this order, and params() casts the checked id
    // straight to PageChoice, so the order of the items is the order of the PageChoice values.
    const QString items[] = {text("param8", "152x102"), text("param9", "51x152"), text("param10", "inny")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(items[i], sizeBox);
        button->setObjectName(QStringLiteral("Rozmiar%1").arg(i));
        m_size->addButton(button, i);
        sizeLayout->addWidget(button);
    }
    // With button 0 checked from the start, the exclusive group always has a checked button, so
    // params() never casts the -1 that checkedId() returns for an empty group.
    m_size->button(0)->setChecked(true);
    m_width = new QSpinBox(this);
    m_width->setObjectName("w_f");
    m_height = new QSpinBox(this);
    m_height->setObjectName("h_f");
    for (QSpinBox *box : {m_width, m_height}) {
        // Both sizes are kept between 1 and 1000 and start at 80, so params() never hands a zero
        // or negative custom size to pageSizeFor().
        box->setRange(1, 1000);
        box->setValue(80);
    }
    m_areas = new QSpinBox(this);
    m_areas->setObjectName("RxSpinEdit1");
    m_areas->setRange(1, 20);
    m_areas->setValue(1);

    m_picture = new QLineEdit(this);
    m_picture->setObjectName("edTlo");
    // The field is read-only: it only ever holds the stored name that an import returned, and
    // add() and params() both read it back from here.
    m_picture->setReadOnly(true);
    m_browse = new QPushButton(QStringLiteral("…"), this);
    m_browse->setObjectName("browse");
    m_preview = new QLabel(this);
    m_preview->setFixedSize(200, 140);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);

    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(m_picture);
    pictureRow->addWidget(m_browse);
    // Frames, backgrounds and every other prefix each use their own caption key, and only frames
    // fall back to "Ramka".
    const char *pictureKey = prefix == imaging::kFrames        ? "param1"
                             : prefix == imaging::kBackgrounds ? "param5"
                                                               : "param6";
    auto *form = new QFormLayout;
    form->addRow(text("param11", "Szerokość [mm]"), m_width);
    form->addRow(text("param12", "Wysokość [mm]"), m_height);
    form->addRow(text("param2", "Ilość obszarów"), m_areas);
    form->addRow(text(pictureKey, prefix == imaging::kFrames ? "Ramka" : "Tło"), pictureRow);

    m_add = new QPushButton(text("param3", "Dodaj"), this);
    m_add->setObjectName("Dodaj");
    m_add->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(sizeBox);
    top->addLayout(form);
    layout->addLayout(top);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addWidget(m_add, 0, Qt::AlignRight);

    connect(m_browse, &QPushButton::clicked, this, [this] {
        const bool frames = m_prefix == imaging::kFrames;
        // Frames accept BMP, PNG and GIF files, while every other library accepts only JPEG.
        const QString filter = frames
                                   ? QStringLiteral("All(*.bmp *.png *.gif);;Portable Network Graphics(*.png);;Bitmap "
                                                    "Image File (*.bmp);;CompuServe GIF Image (*.gif)")
                                   : QStringLiteral("JPEG Image File (*.jpg)");
        const QString file = QFileDialog::getOpenFileName(this, windowTitle(), QString(), filter);
        if (!file.isEmpty())
            choosePicture(file);
    });
    connect(m_add, &QPushButton::clicked, this, &ParametersDialog::add);
    // The size fields count only for the custom size.
    const auto customSize = [this](int choice) {
        m_width->setEnabled(choice == static_cast<int>(PageChoice::Custom));
        m_height->setEnabled(choice == static_cast<int>(PageChoice::Custom));
    };
    connect(m_size, &QButtonGroup::idClicked, this, customSize);
    // idClicked is emitted only by a user's click, not by the setChecked() above, so the fields
    // are put into their first enabled state by hand.
    customSize(m_size->checkedId());
}

void ParametersDialog::choosePicture(const QString &file)
{
    // A second pick while an import is still running is dropped rather than queued.
    if (m_busy)
        return;
    setBusy(true);
    // The size is read here on the UI thread, and the worker receives only copies: the prefix, the
    // file path and this size.
    const QSize previewSize = m_preview->size();
    runPatternJob(
        this,
        [prefix = m_prefix, file = file.toStdString(), previewSize] {
            std::pair<std::string, QImage> imported;
            const std::optional<std::string> stored = importNewEntryPicture(prefix, file);
            if (!stored)
                return imported; // a file of another kind: nothing happens
            imported.first = *stored;
            // The preview is loaded from the stored copy in the library folder, not from the file
            // that was picked. If that copy cannot be read, second stays a null image and the
            // preview stays blank.
            const QImage picture(toQt(resolvePathUnder(libraryFolder(prefix), *stored).string()));
            if (!picture.isNull())
                imported.second = picture.scaled(previewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            return imported;
        },
        [this](const JobResult<std::pair<std::string, QImage>> &result) {
            // Busy is cleared first, so the buttons come back whatever the job's outcome,
            // including a thrown error.
            setBusy(false);
            if (!result.value) {
                QMessageBox::warning(this, windowTitle(), toQt(result.error));
                return;
            }
            // An empty name means the importer did not take the file. Nothing is reported, and the
            // preview stays as blank as setBusy() left it.
            if (result.value->first.empty())
                return;
            // The name shown is the one the library stored, which is what params() and add() later
            // use as the picture.
            m_picture->setText(toQt(result.value->first));
            m_preview->setPixmap(QPixmap::fromImage(result.value->second));
            emit pictureImported(m_picture->text());
        });
}

void ParametersDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_browse->setEnabled(!busy);
    m_add->setEnabled(!busy);
    if (busy) {
        // A QLabel shows either a pixmap or a text, so the old preview is removed before the wait
        // text goes up.
        m_preview->setPixmap(QPixmap());
        m_preview->setText(m_waitText);
    } else {
        m_preview->setText(QString());
    }
}

void ParametersDialog::reject()
{
    // Escape and the close button call reject(), so while a job runs the dialog cannot be closed
    // under it.
    if (!m_busy)
        QDialog::reject();
}

NewEntryParams ParametersDialog::params() const
{
    NewEntryParams p;
    // The cast relies on the button ids being 0 to 2, as set in the constructor. The custom width
    // and height are returned even when another size is chosen.
    p.size = static_cast<PageChoice>(m_size->checkedId());
    p.customWidth = m_width->value();
    p.customHeight = m_height->value();
    p.areas = m_areas->value();
    p.picture = m_picture->text().toStdString();
    return p;
}

void ParametersDialog::add()
{
    if (m_busy)
        return;
    // Only a background that has a picture needs fitting. Frames, other prefixes, and a background
    // with no picture are accepted at once.
    if (m_prefix != imaging::kBackgrounds || m_picture->text().isEmpty()) {
        accept();
        return;
    }
    const PageSize page = pageSizeFor(params());
    // setBusy(true) below clears the preview, so the current pixmap is kept to put back when the
    // job ends.
    const QPixmap preview = m_preview->pixmap();
    setBusy(true);
    runPatternJob(
        this,
        [prefix = m_prefix, name = m_picture->text().toStdString(), page] {
            fitBackgroundToPage(prefix, name, page.width, page.height);
            return true;
        },
        [this, preview](const JobResult<bool> &result) {
            setBusy(false);
            // The preview is put back in either case. On failure the dialog stays open with the
            // warning, so the operator can try again or choose another picture.
            m_preview->setPixmap(preview);
            if (!result.value) {
                QMessageBox::warning(this, windowTitle(), toQt(result.error));
                return;
            }
            accept();
        });
}

} // namespace velano::admin
