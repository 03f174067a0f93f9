#pragma once

#include <QDialog>

class QTextBrowser;

namespace velano::admin {

// The settings program's help: its local HTML pages in a window of its own (links
// between the pages followed inside it), beside the settings, not over them.
class HelpWindow final : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent);

    // Shows a page file; a missing one is said in the window.
    void showPage(const QString &path);
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};

} // namespace velano::admin
