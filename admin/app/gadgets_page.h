#pragma once

#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace velano::admin {

class WaitPanel;

// "Gadżety": the stickers the guest may put on a photo, one category at a time. The
// operator picks a category (or makes a new one), adds pictures (PNG, GIF, JPEG or
// bitmap: each is stored as a PNG where the booth reads it), removes the selected ones,
// and sees the selected picture large. Pictures are read and written off the UI thread.
class GadgetsPage final : public QWidget {
    Q_OBJECT
public:
    explicit GadgetsPage(QWidget *parent);

    // Reads the categories and shows the first one (or the one shown before).
    void load();
    // The work of the buttons once their dialog has answered.
    void addPictures(const QStringList &files);
    void addCategory(const QString &name);
    void removeSelected();
    QString category() const;
    bool busy() const;

signals:
    // Pictures were added (the names stored) or could not be (the reasons).
    void picturesAdded(const QStringList &stored, const QStringList &failures);

private:
    void showCategory();
    void showPreview();

    QComboBox *m_categories = nullptr;
    QListWidget *m_pictures = nullptr;
    QLabel *m_preview = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    WaitPanel *m_wait = nullptr;
};

} // namespace velano::admin
