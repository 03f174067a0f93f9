// Pictures of every page of the settings window at 1280 x 800, in both products'
// modes, kept under the build folder (screenshots/admin) to be looked at.
#include "adminapp/admin_window_rig.h"

#include "form_controls.h"
#include "passclose_dialog.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace fs = std::filesystem;

// One run of the suite: name starts every picture's file name and names the instance, and title
// picks the product the window opens as.
struct Mode {
    const char *name;
    const char *title;
    const char *adminLanguage = nullptr; // a shipped admin language folder to switch to
};

// GoogleTest prints a parameter with this in failure messages and test lists, so a run shows the
// mode's name rather than raw bytes.
void PrintTo(const Mode &mode, std::ostream *os)
{
    *os << mode.name;
}

class AdminScreenshots : public ::testing::TestWithParam<Mode> {};

TEST_P(AdminScreenshots, EveryPageOfTheMode)
{
    const fs::path folder = fs::path(VELANO_BINARY_DIR) / "screenshots" / "admin";
    fs::create_directories(folder);
    const std::string mode = GetParam().name;
    // Writes "<mode>-<name>.png", e.g. mode booth-english and shot "01-TabSheet21" give
    // "booth-english-01-TabSheet21.png". A failed save is recorded, but the run goes on.
    auto save = [&](QWidget *widget, const std::string &name) {
        const fs::path file = folder / (mode + "-" + name + ".png");
        EXPECT_TRUE(widget->grab().save(QString::fromStdString(file.string()))) << file;
    };

    testing::AdminWindowRig rig;
    std::string config = "[options]\r\nshow_code_tab=1\r\nTrans=1\r\n"; // every optional page and group
    if (const char *language = GetParam().adminLanguage) {
        config += "language_admin=" + std::string(language) + "\r\n";
        // The shipped defaults.txt is copied in, so the window reads a filled language file and
        // does not write a template of itself.
        fs::create_directories(rig.home.file(language));
        fs::copy_file(fs::path(VELANO_SOURCE_DIR) / "data" / language / "defaults.txt",
                      rig.home.file(std::string(language) + "/defaults.txt"));
    }
    rig.home.write("config.ini", config);
    // A sticker category with two pictures for "Gadżety".
    fs::create_directories(rig.home.file("patterns/icons/Ozdoby"));
    // Two transparent 120 x 120 pictures, each with a filled circle, so the gadgets page has
    // something to list and preview.
    for (const auto &[name, colour] : {std::pair{"serce.png", Qt::red}, std::pair{"gwiazda.png", Qt::yellow}}) {
        QImage sticker(120, 120, QImage::Format_RGBA8888);
        sticker.fill(Qt::transparent);
        QPainter painter(&sticker);
        painter.setBrush(QColor(colour));
        painter.drawEllipse(10, 10, 100, 100);
        painter.end();
        sticker.save(QString::fromStdString(rig.home.file(std::string("patterns/icons/Ozdoby/") + name).string()));
    }
    // The keypad waits in a local event loop: it is pictured and answered from a timer.
    QTimer keypadWatch;
    bool keypadSeen = false;
    // Polls every 30 ms, because the keypad blocks in its own loop while rig.start runs.
    // keypadSeen makes sure the keypad is pictured and answered only once.
    QObject::connect(&keypadWatch, &QTimer::timeout, [&] {
        auto *gate = rig.window->findChild<widgets::PassCloseDialog *>();
        if (keypadSeen || !gate || !gate->isVisible())
            return;
        keypadSeen = true;
        save(rig.window.get(), "00-loading");
        save(gate, "00-keypad");
        testing::typeCode(gate, "7259");
    });
    keypadWatch.start(30);
    // An empty code queues nothing, so the keypad is answered only by the timer above.
    rig.start(GetParam().title, "");
    ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    EXPECT_TRUE(keypadSeen);

    int shots = 0;
    for (const admin::PageSpec &page : admin::formPages()) {
        // Pages of the top page control and pages the model hides in this mode are skipped, so
        // shot numbers count only the pages that were pictured.
        if (page.pageControl == admin::kTopPageControl || !rig.window->form().model().at(page.name).visible)
            continue;
        rig.window->showPage(page.name);
        // Several passes let the newly shown page lay itself out and paint before it is grabbed.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QTabWidget *tabs = rig.window->pageControl(page.pageControl);
        ASSERT_EQ(tabs->currentWidget()->objectName().toStdString(), page.name);
        char index[8];
        // "%02d" turns 3 into "03", so the files sort in page order.
        std::snprintf(index, sizeof index, "%02d", ++shots);
        save(rig.window.get(), std::string(index) + "-" + page.name);
        // A long page also scrolled to its end.
        for (QScrollArea *scroll : tabs->currentWidget()->findChildren<QScrollArea *>()) {
            QScrollBar *bar = scroll->verticalScrollBar();
            // Only a scroll area that is shown and actually overflows gets a second, "-end"
            // picture.
            if (bar->maximum() > 0 && scroll->isVisible()) {
                bar->setValue(bar->maximum());
                QApplication::processEvents();
                save(rig.window.get(), std::string(index) + "-" + page.name + "-end");
            }
        }
    }
    // No message box came up at any point in the walk through the pages.
    EXPECT_TRUE(rig.answers.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, AdminScreenshots,
                         ::testing::Values(Mode{"mirror", "VelanoAdmin"}, Mode{"booth", "TomselAdmin"},
                                           Mode{"booth-english", "TomselAdmin", "lang_eng_admin"}),
                         [](const auto &info) {
                             // The '-' is replaced with '_' in instance names (booth-english
                             // becomes booth_english), as GoogleTest accepts only letters, digits
                             // and underscores there.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace velano
