#include "parameters_dialog.h"

#include "langtext.h"
#include "paths.h"
#include "pattern_imports.h"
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
    const auto text = [&](const char *key, const char *fallback) { return toQt(getlangtext(adminFolder, key, fallback)); };
    setWindowTitle(text("param4", "Parametry"));

    auto *sizeBox = new QGroupBox(text("param7", "Rozmiar"), this);
    auto *sizeLayout = new QVBoxLayout(sizeBox);
    m_size = new QButtonGroup(this);
    const QString items[] = {text("param8", "152x102"), text("param9", "51x152"), text("param10", "inny")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(items[i], sizeBox);
        button->setObjectName(QStringLiteral("Rozmiar%1").arg(i));
        m_size->addButton(button, i);
        sizeLayout->addWidget(button);
    }
    m_size->button(0)->setChecked(true);
    m_width = new QSpinBox(this);
    m_width->setObjectName("w_f");
    m_height = new QSpinBox(this);
    m_height->setObjectName("h_f");
    for (QSpinBox *box : {m_width, m_height}) {
        box->setRange(1, 1000);
        box->setValue(80);
    }
    m_areas = new QSpinBox(this);
    m_areas->setObjectName("RxSpinEdit1");
    m_areas->setRange(1, 20);
    m_areas->setValue(1);

    m_picture = new QLineEdit(this);
    m_picture->setObjectName("edTlo");
    m_picture->setReadOnly(true);
    auto *browse = new QPushButton(QStringLiteral("…"), this);
    browse->setObjectName("browse");
    m_preview = new QLabel(this);
    m_preview->setFixedSize(200, 140);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);

    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(m_picture);
    pictureRow->addWidget(browse);
    const char *pictureKey = prefix == imaging::kFrames ? "param1" : prefix == imaging::kBackgrounds ? "param5" : "param6";
    auto *form = new QFormLayout;
    form->addRow(text("param11", "Szerokość [mm]"), m_width);
    form->addRow(text("param12", "Wysokość [mm]"), m_height);
    form->addRow(text("param2", "Ilość obszarów"), m_areas);
    form->addRow(text(pictureKey, prefix == imaging::kFrames ? "Ramka" : "Tło"), pictureRow);

    auto *addButton = new QPushButton(text("param3", "Dodaj"), this);
    addButton->setObjectName("Dodaj");
    addButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(sizeBox);
    top->addLayout(form);
    layout->addLayout(top);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addWidget(addButton, 0, Qt::AlignRight);

    connect(browse, &QPushButton::clicked, this, [this] {
        const bool frames = m_prefix == imaging::kFrames;
        const QString filter = frames ? QStringLiteral("All(*.bmp *.png);;Portable Network Graphics(*.png);;Bitmap "
                                                       "Image File (*.bmp)")
                                      : QStringLiteral("JPEG Image File (*.jpg)");
        const QString file = QFileDialog::getOpenFileName(this, windowTitle(), QString(), filter);
        if (!file.isEmpty())
            choosePicture(file);
    });
    connect(addButton, &QPushButton::clicked, this, &ParametersDialog::add);
}

void ParametersDialog::choosePicture(const QString &file)
{
    try {
        const std::optional<std::string> stored = importNewEntryPicture(m_prefix, file.toStdString());
        if (!stored)
            return; // a file of another kind: nothing happens
        m_picture->setText(toQt(*stored));
        const QPixmap picture(toQt(resolvePathUnder(libraryFolder(m_prefix), *stored).string()));
        m_preview->setPixmap(picture.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } catch (const std::exception &error) {
        QMessageBox::warning(this, windowTitle(), toQt(error.what()));
    }
}

NewEntryParams ParametersDialog::params() const
{
    NewEntryParams p;
    p.size = static_cast<PageChoice>(m_size->checkedId());
    p.customWidth = m_width->value();
    p.customHeight = m_height->value();
    p.areas = m_areas->value();
    p.picture = m_picture->text().toStdString();
    return p;
}

void ParametersDialog::add()
{
    if (m_prefix == imaging::kBackgrounds && !m_picture->text().isEmpty()) {
        const PageSize page = pageSizeFor(params());
        try {
            fitBackgroundToPage(m_prefix, m_picture->text().toStdString(), page.width, page.height);
        } catch (const std::exception &error) {
            QMessageBox::warning(this, windowTitle(), toQt(error.what()));
            return;
        }
    }
    accept();
}

} // namespace velano::admin
