// The pattern pages as widgets, offscreen: the design surface under the mouse, storing,
// the list's thumbnails and boxes, and screenshots of both pages.
#include "adminapp/admin_window_rig.h"
#include "admin_form.h"
#include "area_shape.h"
#include "design_surface.h"
#include "inifile.h"
#include "paths.h"
#include "pattern_detail_page.h"
#include "pattern_entries.h"
#include "pattern_list_page.h"
#include "pattern_pages.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>

namespace velano::admin {
namespace {
namespace fs = std::filesystem;

// Answers the pages' questions and records them.
class AnsweringUi : public AdminUi {
public:
    bool showMessage(const std::string &key, const std::string &, bool yesNo) override
    {
        asked.push_back(key);
        return yesNo && answerYes;
    }
    bool runGate(const std::string &, const std::string &) override { return true; }
    std::vector<std::string> asked;
    bool answerYes = true;
};

bool waitUntil(const std::function<bool()> &condition, int ms = 15000)
{
    return QTest::qWaitFor(condition, ms);
}

class PatternPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A four-area frame with its overlay picture, as the editor makes it.
        fs::create_directories(m_home.file("FRAMES"));
        QImage overlay(608, 408, QImage::Format_RGBA8888);
        overlay.fill(Qt::transparent);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 608; ++x)
                overlay.setPixelColor(x, y, QColor(120, 40, 160));
        ASSERT_TRUE(overlay.save(QString::fromStdString(m_home.file("FRAMES/ramka.png").string())));
        NewEntryParams params;
        params.areas = 4;
        params.picture = "ramka.png";
        ASSERT_EQ(AddEntry("FRAMES", params), "FRAMES1");
        params.areas = 1;
        ASSERT_EQ(AddEntry("FRAMES", params), "FRAMES2");

        m_overlayPages = new QTabWidget;
        m_overlayPages->setObjectName("PageControl3");
        for (const char *name : {"TabSheet7", "TabSheet8", "TabSheet9", "TabSheet10", "TabSheet11", "TabSheet12"}) {
            auto *page = new QWidget;
            page->setObjectName(name);
            m_overlayPages->addTab(page, name);
        }
        m_form.formCreate("VelanoAdmin"); // the mirror product, its pages in the model
        m_detail = std::make_unique<PatternDetailPage>(m_ui, m_form, m_overlayPages, nullptr);
        m_detail->resize(1280, 800);
        m_detail->show();
    }
    std::optional<std::string> ini(const std::string &section, const std::string &key) const
    {
        return IniFile(resolvePath("config.ini")).find(section, key);
    }
    QSpinBox *spin(const char *name) const { return m_detail->control<QSpinBox>(name); }
    static void screenshot(QWidget *widget, const char *name)
    {
        const fs::path folder = fs::path(VELANO_BINARY_DIR) / "screenshots";
        fs::create_directories(folder);
        widget->grab().save(QString::fromStdString((folder / name).string()));
    }

    testing::TempHome m_home;
    AnsweringUi m_ui;
    AdminForm m_form{m_ui};
    FormModel &m_model = m_form.model();
    QTabWidget *m_overlayPages = nullptr;
    std::unique_ptr<PatternDetailPage> m_detail;
};

TEST_F(PatternPagesTest, DraggingAnAreaMovesItAndTheFieldsFollow)
{
    m_detail->openEntry("FRAMES1");
    TMyShape *shape = m_detail->surface()->findChild<TMyShape *>("N1");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->geometry(), QRect(20, 20, 168, 124));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), shape->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shape, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 25), shape->mapToGlobal(QPointF(40, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shape, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), shape->mapToGlobal(QPointF(10, 10)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(shape, &release);

    EXPECT_EQ(shape->geometry(), QRect(50, 35, 168, 124));
    EXPECT_EQ(spin("edLeft")->value(), 50);
    EXPECT_EQ(spin("edTop")->value(), 35);
    EXPECT_EQ(spin("edNr")->value(), 1);
    EXPECT_TRUE(m_model.patternsChanged());
    EXPECT_EQ(m_detail->entry()->layout.selectedSlot(), 1);
}

TEST_F(PatternPagesTest, StoringWritesTheKeysAndRefreshesTheGridThumbnail)
{
    PatternListPage list(m_ui, m_form, nullptr);
    list.resize(1000, 600);
    bool loaded = false;
    QObject::connect(&list, &PatternListPage::loaded, [&] { loaded = true; });
    list.load(false);
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    ASSERT_EQ(list.grid()->rowCount(), 2);
    const QImage before = list.grid()->item(1, 3)->data(Qt::DecorationRole).value<QPixmap>().toImage();
    ASSERT_FALSE(before.isNull());

    QObject::connect(m_detail.get(), &PatternDetailPage::stored,
                     [&](const QString &section) { list.refreshRow(section.toStdString()); });
    m_detail->openEntry("FRAMES2");
    spin("illinie")->setValue(2);
    spin("ilkol")->setValue(2);
    m_detail->control<QPushButton>("IndexBtn")->click();
    EXPECT_EQ(m_detail->entry()->layout.areas().size(), 4u);
    m_ui.answerYes = true;
    m_detail->control<QPushButton>("Button20")->click(); // "Zapisz" at scale 4 asks first
    EXPECT_EQ(m_ui.asked, std::vector<std::string>{"message26"});
    ASSERT_TRUE(waitUntil([&] { return !m_detail->control<QWidget>("PanelWait")->isVisible(); }));
    EXPECT_EQ(ini("FRAMES2", "W4"), "76");
    EXPECT_EQ(ini("FRAMES2", "X2"), "76");
    EXPECT_EQ(ini("FRAMES2", "Y3"), "51");
    EXPECT_FALSE(m_model.patternsChanged());

    ASSERT_TRUE(waitUntil([&] {
        return list.grid()->item(1, 3)->data(Qt::DecorationRole).value<QPixmap>().toImage() != before;
    }));
}

TEST_F(PatternPagesTest, SaveAtTheSmallScaleIsNotStoredWhenTheOperatorSaysNo)
{
    m_detail->openEntry("FRAMES1");
    spin("edLeft")->setValue(100);
    m_ui.answerYes = false;
    m_detail->control<QPushButton>("Button20")->click();
    EXPECT_EQ(ini("FRAMES1", "X1"), "5");
    m_detail->control<QPushButton>("Image21")->click(); // zoom: the layout changed, "message25"
    EXPECT_EQ(m_ui.asked.back(), "message25");
    EXPECT_EQ(m_detail->surface()->size(), QSize(1520, 1020));
}

TEST_F(PatternPagesTest, ActiveBoxIsWrittenAtOnceAndTheWheelMovesRows)
{
    PatternListPage list(m_ui, m_form, nullptr);
    bool loaded = false;
    QObject::connect(&list, &PatternListPage::loaded, [&] { loaded = true; });
    list.load(false);
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    list.grid()->item(1, 4)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(ini("FRAMES2", "ACTIVE"), "0");

    EXPECT_EQ(list.currentSection(), "FRAMES1");
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.grid()->viewport(), &down);
    EXPECT_EQ(list.currentSection(), "FRAMES2");
}

TEST_F(PatternPagesTest, ScreenshotsOfTheListAndTheDesignSurface)
{
    PatternListPage list(m_ui, m_form, nullptr);
    list.resize(1000, 400);
    list.show();
    bool loaded = false;
    QObject::connect(&list, &PatternListPage::loaded, [&] { loaded = true; });
    list.load(false);
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    screenshot(&list, "patterns_list.png");

    m_detail->openEntry("FRAMES1");
    m_detail->control<QPushButton>("butPrev")->click(); // area 3
    spin("edRotate")->setValue(30);
    screenshot(m_detail.get(), "patterns_design.png");
    EXPECT_TRUE(fs::exists(fs::path(VELANO_BINARY_DIR) / "screenshots/patterns_design.png"));
}

} // namespace
} // namespace velano::admin

namespace velano {
namespace {
namespace fs = std::filesystem;

// The pages inside the settings window: the list fills at load, "Szczegóły" opens the
// row's entry, and closing stores an edited entry.
TEST(PatternPagesInTheWindow, ListFillsAtLoadAndSzczegolyOpensTheSelectedEntry)
{
    testing::AdminWindowRig rig;
    admin::NewEntryParams params;
    params.areas = 2;
    params.size = admin::PageChoice::Strip51x152;
    params.picture = "pasek.png";
    fs::create_directories(rig.home.file("FRAMES"));
    QImage overlay(51, 152, QImage::Format_RGBA8888);
    overlay.fill(Qt::transparent);
    ASSERT_TRUE(overlay.save(QString::fromStdString(rig.home.file("FRAMES/pasek.png").string())));
    ASSERT_EQ(admin::AddEntry("FRAMES", params), "FRAMES1");
    rig.start("VelanoAdmin", "7259");
    ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    admin::PatternPages *pages = rig.window->patternPages();
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return pages->listPage()->grid()->rowCount() == 1; }));

    rig.window->showPage("TntTabSheet1");
    ASSERT_TRUE(pages->detailPage()->hasEntry());
    EXPECT_EQ(pages->detailPage()->entry()->name.section(), "FRAMES1");
    EXPECT_EQ(pages->detailPage()->surface()->size(), QSize(204, 608));

    // An edited entry is stored when the window closes (the operator says Yes).
    ASSERT_EQ(pages->detailPage()->entry()->layout.selectedSlot(), 2); // the last area loaded
    pages->detailPage()->control<QSpinBox>("edLeft")->setValue(100);
    EXPECT_TRUE(rig.window->form().model().patternsChanged());
    rig.answers.answerYes(true);
    rig.window->close();
    EXPECT_EQ(IniFile(resolvePath("config.ini")).find("FRAMES1", "X1"), "5");
    EXPECT_EQ(IniFile(resolvePath("config.ini")).find("FRAMES1", "X2"), "25"); // 100 px at 4 px/mm
    EXPECT_TRUE(rig.answers.sawBox("message75"));
}

// The window is built before the form knows its product: the sister product's list
// still shows its backgrounds and offers to add backgrounds and ID patterns.
TEST(PatternPagesInTheWindow, SisterProductListsItsBackgroundsAndOffersToAddThem)
{
    testing::AdminWindowRig rig;
    fs::create_directories(rig.home.file(imaging::kBackgrounds));
    QImage picture(152, 102, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    const fs::path file = rig.home.file(std::string(imaging::kBackgrounds) + "/tlo.jpg");
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    admin::NewEntryParams params;
    params.picture = "tlo.jpg";
    ASSERT_EQ(admin::AddEntry(imaging::kBackgrounds, params), std::string(imaging::kBackgrounds) + "1");
    rig.start("TomselAdmin", "7259");
    ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    admin::PatternListPage *list = rig.window->patternPages()->listPage();
    ASSERT_TRUE(rig.waitUntil([&] { return list->grid()->rowCount() == 1; }));
    EXPECT_EQ(list->currentSection(), std::string(imaging::kBackgrounds) + "1");
    EXPECT_FALSE(list->findChild<QPushButton *>("ALButton28")->isHidden());
    EXPECT_FALSE(list->findChild<QPushButton *>("ALButton29")->isHidden());
}

} // namespace
} // namespace velano
