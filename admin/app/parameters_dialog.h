#pragma once

#include "pattern_entries.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace velano::admin {

// "Parametry" (Tparform): the page size, the number of photo areas and the picture of a
// new entry of one library. The picture is imported into the library when chosen; a
// background is fitted to the page's proportions when "Dodaj" is pressed.
class ParametersDialog final : public QDialog {
    Q_OBJECT
public:
    ParametersDialog(const std::string &prefix, const std::string &adminFolder, QWidget *parent);

    NewEntryParams params() const;
    // Imports a chosen file as the browse button does (also for tests).
    void choosePicture(const QString &file);

private:
    void add();

    std::string m_prefix;
    QButtonGroup *m_size = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_height = nullptr;
    QSpinBox *m_areas = nullptr;
    QLineEdit *m_picture = nullptr;
    QLabel *m_preview = nullptr;
};

} // namespace velano::admin
