#pragma once

#include "pattern_entries.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velano::admin {

// "Parametry" (Tparform): the page size, the number of photo areas and the picture of a
// new entry of one library. The picture is imported into the library when chosen; a
// background is fitted to the page's proportions when "Dodaj" is pressed. Both run on a
// worker: a large picture takes seconds, and the window keeps painting meanwhile.
class ParametersDialog final : public QDialog {
    Q_OBJECT
public:
    ParametersDialog(const std::string &prefix, const std::string &adminFolder, QWidget *parent);

    NewEntryParams params() const;
    // Imports a chosen file as the browse button does (also for tests); pictureImported()
    // follows when it was taken.
    void choosePicture(const QString &file);
    bool busy() const { return m_busy; }

signals:
    void pictureImported(const QString &fileName);

protected:
    // The dialog stays open while a picture is being imported.
    void reject() override;

private:
    void add();
    void setBusy(bool busy);

    std::string m_prefix;
    QButtonGroup *m_size = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_height = nullptr;
    QSpinBox *m_areas = nullptr;
    QLineEdit *m_picture = nullptr;
    QLabel *m_preview = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_add = nullptr;
    bool m_busy = false;
    QString m_waitText; // shown over the preview while a picture is imported
};

} // namespace velano::admin
