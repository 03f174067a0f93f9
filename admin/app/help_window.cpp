/*
 * A top-level help window that shows local HTML pages in a QTextBrowser and comes to the front
 * each time showPage is called.
 */
#include "help_window.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace velano::admin {

// The Qt::Window flag makes the dialog a window of its own rather than a sheet over its parent.
HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent, Qt::Window)
{
    setObjectName("HelpWindow");
    setWindowTitle("Pomoc");
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("HelpBrowser");
    // Outside addresses go nowhere from here: the help is read, not browsed.
    m_browser->setOpenExternalLinks(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName("HelpClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
    resize(720, 600);
}

void HelpWindow::showPage(const QString &path)
{
    // A path that does not exist shows a plain-text message naming the path instead of an empty
    // browser.
    if (QFileInfo::exists(path))
        m_browser->setSource(QUrl::fromLocalFile(path));
    else
        m_browser->setPlainText("Brak strony pomocy: " + path);
    // Raising and activating as well as showing brings a window that is already open to the front.
    show();
    raise();
    activateWindow();
}

} // namespace velano::admin
