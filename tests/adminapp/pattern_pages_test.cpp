// The pattern pages as widgets, offscreen: the design surface under the mouse, storing,
// the list's thumbnails and boxes, and screenshots of both pages.
#include "admin/admin_fixture.h"
#include "adminapp/admin_window_rig.h"
#include "admin_form.h"
#include "area_shape.h"
#include "codecs.h"
#include "design_surface.h"
#include "help_window.h"
#include "inifile.h"
#include "paths.h"
#include "pattern_detail_page.h"
#include "pattern_entries.h"
#include "pattern_list_page.h"
#include "pattern_pages.h"
#include "pattern_pickers.h"
#include "parameters_dialog.h"
#include "support/temp_home.h"
#include "test_gif.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velano::admin {
namespace {
namespace fs = std::filesystem;

// Polls with QTest::qWaitFor, which keeps processing events between checks, so work queued by the
// pages (worker results, signals, timers) can finish while the test waits. It returns true as soon
// as the condition holds and false once the timeout passes, 15 s by default.
bool waitUntil(const std::function<bool()> &condition, int ms = 15000)
{
    return QTest::qWaitFor(condition, ms);
}

// A two-colour GIF (red left half, blue right half) written with giflib.
bool writeGif(const fs::path &file, int width, int height)
{
    // The ofstream is a temporary that is destroyed at the end of this statement, so the bytes are
    // flushed and the file closed before its size is checked.
    std::ofstream(file, std::ios::binary) << imaging::test::twoColourGif(width, height, true);
    return fs::file_size(file) > 0;
}

// Each test gets a temporary home holding two FRAMES entries and a shown detail page built on that
// home. Members are built in declaration order: m_home first, then m_ui before the m_form that
// takes it, then the m_model reference into m_form. They are destroyed in reverse, so m_detail
// goes before the form and the UI it uses.
class PatternPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A four-area frame with its overlay picture, as the editor makes it.
        fs::create_directories(m_home.file("FRAMES"));
        // 608 x 408 is the 152 x 102 page at 4 px per mm, the same scale at which the detail
        // surface of a 152 x 102 entry measures 608 x 408. The top 24 rows are painted opaque
        // purple and the rest stays transparent.
        QImage overlay(608, 408, QImage::Format_RGBA8888);
        overlay.fill(Qt::transparent);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 608; ++x)
                overlay.setPixelColor(x, y, QColor(120, 40, 160));
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
        // half-built home.
        ASSERT_TRUE(overlay.save(QString::fromStdString(m_home.file("FRAMES/ramka.png").string())));
        NewEntryParams params;
        params.areas = 4;
        params.picture = "ramka.png";
        // AddEntry numbers the sections in order, so the first entry is FRAMES1 and the second
        // FRAMES2. The params are reused, so FRAMES2 differs only in having a single area.
        ASSERT_EQ(AddEntry("FRAMES", params), "FRAMES1");
        params.areas = 1;
        ASSERT_EQ(AddEntry("FRAMES", params), "FRAMES2");

        // The detail page is handed this tab widget with six named tabs. The signature test later
        // finds the page's ALCheckBox3 under it, so the page puts some of its controls into these
        // tabs.
        m_overlayPages = new QTabWidget;
        m_overlayPages->setObjectName("PageControl3");
        for (const char *name : {"TabSheet7", "TabSheet8", "TabSheet9", "TabSheet10", "TabSheet11", "TabSheet12"}) {
            auto *page = new QWidget;
            page->setObjectName(name);
            m_overlayPages->addTab(page, name);
        }
        // The form is created before the detail page is constructed, so the page is built against
        // a form that already knows its product.
        m_form.formCreate("VelanoAdmin"); // the mirror product, its pages in the model
        // The page is shown because a child's isVisible stays false while its parent is hidden,
        // and the store test waits on PanelWait's visibility.
        m_detail = std::make_unique<PatternDetailPage>(m_ui, m_form, m_overlayPages, nullptr);
        m_detail->resize(1280, 800);
        m_detail->show();
    }
    // Reads config.ini from disk on each call, so it sees exactly what the page stored. It yields
    // an empty optional when the section or key is absent.
    std::optional<std::string> ini(const std::string &section, const std::string &key) const
    {
        return IniFile(resolvePath("config.ini")).find(section, key);
    }
    // Looks the spin box up through the page by its object name.
    QSpinBox *spin(const char *name) const { return m_detail->control<QSpinBox>(name); }
    // Fills the list page and waits until it is filled.
    static bool loadList(PatternListPage &list)
    {
        // This object is the context of the connection, so the connection is dropped when the
        // function returns and the lambda can never touch the local flag after it is gone. The
        // connection is made before load() so that an emit made during load() is not missed.
        QObject listening;
        bool loaded = false;
        QObject::connect(&list, &PatternListPage::loaded, &listening, [&] { loaded = true; });
        list.load(false);
        return waitUntil([&] { return loaded; });
    }
    // VELANO_BINARY_DIR is supplied by the build. grab() renders the widget into a pixmap, and a
    // failed save is not checked here.
    static void screenshot(QWidget *widget, const char *name)
    {
        const fs::path folder = fs::path(VELANO_BINARY_DIR) / "screenshots";
        fs::create_directories(folder);
        widget->grab().save(QString::fromStdString((folder / name).string()));
    }

    testing::TempHome m_home;
    FakeUi m_ui; // answers the pages' questions and records them
    AdminForm m_form{m_ui};
    FormModel &m_model = m_form.model();
    QTabWidget *m_overlayPages = nullptr;
    std::unique_ptr<PatternDetailPage> m_detail;
};

// N1 starts at (20, 20), which is the stored X1 of 5 mm at 4 px per mm. The press at (10, 10) and
// the move to (40, 25) drag it by (30, 15), so it ends at (50, 35). The release point does not
// move it back. The left and top fields show the new place in surface pixels, and the area becomes
// the selected slot.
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

// Opening the entry again at the other scale would lose a dragged area: the zoom switch
// asks first, as it does after "Popraw".
TEST_F(PatternPagesTest, ZoomAfterADragAsksBeforeTheDragIsLost)
{
    // The same drag as in the test above, so the layout differs from what is stored when the zoom
    // is switched.
    m_detail->openEntry("FRAMES1");
    TMyShape *shape = m_detail->surface()->findChild<TMyShape *>("N1");
    ASSERT_NE(shape, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), shape->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shape, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 25), shape->mapToGlobal(QPointF(40, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shape, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 25), shape->mapToGlobal(QPointF(40, 25)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(shape, &release);

    // One yes answers both questions: message25 from the zoom switch about the changed layout,
    // then message26 from storing at the small scale.
    m_ui.answerYes = true; // store it (the small scale's question too)
    m_detail->toggleZoom();
    EXPECT_EQ(m_ui.messages, (std::vector<std::string>{"message25", "message26"}));
    EXPECT_NE(ini("FRAMES1", "X1"), "5"); // the dragged place was stored
    EXPECT_EQ(m_detail->entry()->layout.scale(), kZoomScale);
}

// A GIF logo (transparency kept) is copied into PATTERNS, shown, and drawn into the
// entry's thumbnail; the pick runs off the UI thread.
TEST_F(PatternPagesTest, GifLogoIsImportedAndDrawnIntoTheThumbnail)
{
    // The chosen GIF sits outside the home. chooseLogo returns at once with the page busy, and the
    // test waits for the worker to finish.
    m_detail->openEntry("FRAMES1");
    const fs::path chosen = m_home.root() / "logo.gif";
    ASSERT_TRUE(writeGif(chosen, 40, 20));
    m_detail->chooseLogo(QString::fromStdString(chosen.string()));
    EXPECT_TRUE(m_detail->busy());
    ASSERT_TRUE(waitUntil([&] { return !m_detail->busy(); }));
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(m_detail->entry()->logo.file, "logo.gif");
    // The 40 x 20 picture is given a 100 x 50 logo box, which keeps its 2:1 aspect.
    EXPECT_EQ(m_detail->entry()->logo.width, 100);
    EXPECT_EQ(m_detail->entry()->logo.height, 50);
    EXPECT_TRUE(fs::exists(m_home.file("PATTERNS/logo.gif")));

    ASSERT_TRUE(m_detail->store(true, true));
    EXPECT_EQ(ini("FRAMES1", "LLOGO"), "logo.gif");
    const QImage thumbnail(QString::fromStdString(entryThumbnail({"FRAMES", 1})));
    ASSERT_FALSE(thumbnail.isNull());
    // The sample point sits five of 152 across and five of 102 down the thumbnail, in the page's
    // own proportions. The test expects the logo's red left half there, strongly red and barely
    // blue.
    const QColor logo = thumbnail.pixelColor(thumbnail.width() * 5 / 152, thumbnail.height() * 5 / 102);
    EXPECT_GT(logo.red(), 200);
    EXPECT_LT(logo.blue(), 60);
}

// "Pokaż" of "Pospis" is the entry's own switch: one box, and it turns the signature page
// on for the guests of this pattern.
TEST_F(PatternPagesTest, SignatureBoxTurnsTheSignaturePageOnForThePattern)
{
    m_detail->openEntry("FRAMES1");
    // Exactly one box of this name must exist under the overlay tabs. A single click turns it on
    // for the freshly made entry.
    const QList<QCheckBox *> boxes = m_overlayPages->findChildren<QCheckBox *>("ALCheckBox3");
    ASSERT_EQ(boxes.size(), 1);
    boxes.front()->click();
    ASSERT_TRUE(m_detail->store(true, true));
    EXPECT_EQ(ini("FRAMES1", "write_fotoo"), "1");
}

TEST_F(PatternPagesTest, StoringWritesTheKeysAndRefreshesTheGridThumbnail)
{
    // Row 1 is FRAMES2, and column 3 holds its thumbnail as the decoration pixmap. The pixmap is
    // captured now so a later change can be detected.
    PatternListPage list(m_ui, m_form, nullptr);
    list.resize(1000, 600);
    ASSERT_TRUE(loadList(list));
    ASSERT_EQ(list.grid()->rowCount(), 2);
    const QImage before = list.grid()->item(1, 3)->data(Qt::DecorationRole).value<QPixmap>().toImage();
    ASSERT_FALSE(before.isNull());

    // The stored signal carries the section that was written, and the list redraws that row from
    // it.
    QObject::connect(m_detail.get(), &PatternDetailPage::stored,
                     [&](const QString &section) { list.refreshRow(section.toStdString()); });
    m_detail->openEntry("FRAMES2");
    // Two rows and two columns, applied by IndexBtn, split the one-area entry into four areas.
    spin("illinie")->setValue(2);
    spin("ilkol")->setValue(2);
    m_detail->control<QPushButton>("IndexBtn")->click();
    EXPECT_EQ(m_detail->entry()->layout.areas().size(), 4u);
    m_ui.answerYes = true;
    m_detail->control<QPushButton>("Button20")->click(); // "Zapisz" at scale 4 asks first
    EXPECT_EQ(m_ui.messages, std::vector<std::string>{"message26"});
    // The store finishes off the UI thread, and PanelWait hides when it is done.
    ASSERT_TRUE(waitUntil([&] { return !m_detail->control<QWidget>("PanelWait")->isVisible(); }));
    // The 152 x 102 page split 2 by 2 gives cells 76 wide and 51 high. Area 2 is in the second
    // column, so X2 = 76. Area 3 is in the second row, so Y3 = 51. W4 is one cell wide, 76.
    EXPECT_EQ(ini("FRAMES2", "W4"), "76");
    EXPECT_EQ(ini("FRAMES2", "X2"), "76");
    EXPECT_EQ(ini("FRAMES2", "Y3"), "51");
    EXPECT_FALSE(m_model.patternsChanged());

    // The thumbnail is remade asynchronously after the store, so the test polls until the pixmap
    // differs from the one captured before.
    ASSERT_TRUE(waitUntil(
        [&] { return list.grid()->item(1, 3)->data(Qt::DecorationRole).value<QPixmap>().toImage() != before; }));
}

// With the answer No the edit is not written, and X1 keeps its 5 (20 px at 4 px per mm).
TEST_F(PatternPagesTest, SaveAtTheSmallScaleIsNotStoredWhenTheOperatorSaysNo)
{
    m_detail->openEntry("FRAMES1");
    spin("edLeft")->setValue(100);
    m_ui.answerYes = false;
    m_detail->control<QPushButton>("Button20")->click();
    EXPECT_EQ(ini("FRAMES1", "X1"), "5");
    // The zoom still switches after the question: 1520 x 1020 is the 152 x 102 page at 10 px per
    // mm.
    m_detail->control<QPushButton>("Image21")->click(); // zoom: the layout changed, "message25"
    EXPECT_EQ(m_ui.messages.back(), "message25");
    EXPECT_EQ(m_detail->surface()->size(), QSize(1520, 1020));
}

// Choosing another template in "Szablon" offers to store the edits first.
TEST_F(PatternPagesTest, ChoosingAnotherTemplateOffersToStoreTheEdits)
{
    // The templates must be set before the combo box can offer FRAMES2.
    m_detail->setTemplates({"FRAMES1", "FRAMES2"});
    m_detail->openEntry("FRAMES1");
    // edLeft edits the selected slot, which after loading is the last area, area 4.
    spin("edLeft")->setValue(100);
    auto *templates = m_detail->control<QComboBox>("ComboBox8");
    const int other = templates->findText("FRAMES2");
    ASSERT_GE(other, 0);
    templates->setCurrentIndex(other);
    // setCurrentIndex does not emit activated, because Qt emits that signal only for user choices.
    // It is emitted here by hand so the page reacts as it would to a pick.
    emit templates->activated(other);
    EXPECT_EQ(m_ui.messages, std::vector<std::string>{"message75"});
    // 100 px at 4 px per mm is stored as 25.
    EXPECT_EQ(ini("FRAMES1", "X4"), "25"); // the last area loaded was the one edited
    EXPECT_EQ(m_detail->entry()->name.section(), "FRAMES2");
    EXPECT_FALSE(m_model.patternsChanged());
}

// The entry shown is deleted on the list: the surface lets go of its areas with it.
TEST_F(PatternPagesTest, DeletingTheShownEntryEmptiesTheSurface)
{
    // Opening an entry fills the surface with its area shapes first, so their removal can be seen.
    m_detail->openEntry("FRAMES1");
    ASSERT_FALSE(m_detail->surface()->findChildren<TMyShape *>().isEmpty());
    m_detail->removeTemplate("FRAMES1");
    EXPECT_FALSE(m_detail->hasEntry());
    EXPECT_TRUE(m_detail->surface()->findChildren<TMyShape *>().isEmpty());
    EXPECT_FALSE(m_detail->grab().isNull()); // painting needs no entry
    // With no entry, storing is disabled.
    EXPECT_FALSE(m_detail->control<QWidget>("Button20")->isEnabled());
}

TEST_F(PatternPagesTest, ActiveBoxIsWrittenAtOnceAndTheWheelMovesRows)
{
    PatternListPage list(m_ui, m_form, nullptr);
    ASSERT_TRUE(loadList(list));
    // Changing the check state in column 4 writes ACTIVE to config.ini straight away, with no
    // store step.
    list.grid()->item(1, 4)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(ini("FRAMES2", "ACTIVE"), "0");

    EXPECT_EQ(list.currentSection(), "FRAMES1");
    // An angle delta of -120 is one wheel notch down. Sent to the grid's viewport, it moves the
    // current row from FRAMES1 to FRAMES2.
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
    ASSERT_TRUE(loadList(list));
    screenshot(&list, "patterns_list.png");

    m_detail->openEntry("FRAMES1");
    // After loading, area 4 is selected, so one step back selects area 3, and the rotation then
    // applies to area 3.
    m_detail->control<QPushButton>("butPrev")->click(); // area 3
    spin("edRotate")->setValue(30);
    screenshot(m_detail.get(), "patterns_design.png");
    EXPECT_TRUE(fs::exists(fs::path(VELANO_BINARY_DIR) / "screenshots/patterns_design.png"));
}

// Answers the next modal dialog of type Dialog with answer(dialog) from the event loop.
template <typename Dialog> void answerNextDialog(std::function<void(Dialog *)> answer)
{
    // The dialog runs its own modal loop inside the button's click, so the answer has to come from
    // a timer set up before the click. Every 10 ms the timer checks the active modal widget and
    // acts only when it is of the requested type. It stops before answering so it fires once, and
    // deleteLater lets the timer be freed from within its own slot.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(10);
}

TEST_F(PatternPagesTest, ColourAndFontChosenInTheirDialogsAreStoredAsTheEntryKeepsThem)
{
    m_detail->openEntry("FRAMES1");
    // The caption text is set both in the field and in the entry.
    m_detail->control<QLineEdit>("labtxt")->setText("Wesele");
    m_detail->entry()->caption.text = "Wesele";

    // Pure green marks transparency: the caption chosen green is stored as the near green.
    answerNextDialog<QColorDialog>([](QColorDialog *d) {
        d->setCurrentColor(QColor(0, 255, 0));
        d->accept();
    });
    m_detail->control<ColourButton>("ColorComboBox6")->button()->click();
    // 65280 is 0 | 255 << 8 | 0 << 16, pure green in the same byte layout as colorpen below. The
    // entry keeps the colour the operator chose, even though it is written differently to the
    // file.
    EXPECT_EQ(m_detail->entry()->caption.colour, 65280);

    // Whatever font family the system lists first is used, and the test fails early if none is
    // installed.
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    answerNextDialog<QFontDialog>([family](QFontDialog *d) {
        d->setCurrentFont(QFont(family));
        d->accept();
    });
    m_detail->control<FontButton>("FontComboBox6")->button()->click();
    EXPECT_EQ(m_detail->entry()->caption.font, family.toStdString());
    EXPECT_TRUE(m_model.patternsChanged());

    answerNextDialog<QColorDialog>([](QColorDialog *d) {
        d->setCurrentColor(QColor(10, 20, 200));
        d->accept();
    });
    m_detail->control<ColourButton>("ColorComboBox7")->button()->click();

    ASSERT_TRUE(m_detail->store(true, true));
    EXPECT_EQ(ini("FRAMES1", "LC"), "2412580");
    EXPECT_EQ(ini("FRAMES1", "LF"), family.toStdString());
    // 10 | 20 << 8 | 200 << 16 = 10 + 5120 + 13107200 = 13112330. Red is in the low byte and blue
    // in the third byte.
    EXPECT_EQ(ini("FRAMES1", "colorpen"), std::to_string(10 | 20 << 8 | 200 << 16));

    // Opened again, the stored near green shows as the green the operator chose.
    m_detail->openEntry("FRAMES1");
    EXPECT_EQ(m_detail->control<ColourButton>("ColorComboBox6")->colour(), 65280);
}

// A frame bitmap of a camera's size: keying it and writing the PNG takes a while, and the
// dialog must keep turning meanwhile.
TEST_F(PatternPagesTest, ParametersImportRunsOffTheUiThread)
{
    // The image is a checkerboard of 100 px tiles. Where x/100 + y/100 is odd the tile is solid
    // red, and elsewhere it holds a gradient. At (150, 50) the sum is 1 + 0, so red. At (50, 50)
    // it is 0, so the colour is (50, 50, 2500 % 256 = 196).
    QImage bitmap(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, (x / 100 + y / 100) % 2 ? qRgb(255, 0, 0) : qRgb(x % 256, y % 256, (x * y) % 256));
    const fs::path chosen = m_home.root() / "duza-ramka.bmp";
    ASSERT_TRUE(bitmap.save(QString::fromStdString(chosen.string()), "BMP"));

    ParametersDialog dialog("FRAMES", "lang_pol_admin", nullptr);
    QString imported;
    QObject::connect(&dialog, &ParametersDialog::pictureImported, [&](const QString &name) { imported = name; });
    bool loopTurned = false;
    // A zero-time timer fires only once the event loop turns. If the import ran synchronously,
    // imported would already be set by the first turn and the flag would stay false. The flag is
    // true only if the loop ran while the import was still going.
    QTimer::singleShot(0, [&] { loopTurned = loopTurned || imported.isEmpty(); });
    dialog.choosePicture(QString::fromStdString(chosen.string()));
    EXPECT_TRUE(dialog.busy());
    EXPECT_FALSE(dialog.findChild<QPushButton *>("Dodaj")->isEnabled());
    // The large picture gets a 60 s limit instead of the default 15 s.
    ASSERT_TRUE(waitUntil([&] { return !imported.isEmpty(); }, 60000));
    EXPECT_TRUE(loopTurned); // the event loop ran while the picture was imported
    // The BMP is stored in FRAMES under the same base name with a .png extension.
    EXPECT_EQ(imported, "duza-ramka.png");
    EXPECT_FALSE(dialog.busy());
    EXPECT_TRUE(dialog.findChild<QPushButton *>("Dodaj")->isEnabled());
    const QImage stored(QString::fromStdString(m_home.file("FRAMES/duza-ramka.png").string()));
    ASSERT_EQ(stored.size(), QSize(3000, 2000));
    EXPECT_EQ(qAlpha(stored.pixel(150, 50)), 0);  // red: keyed out
    EXPECT_EQ(qAlpha(stored.pixel(50, 50)), 255); // the picture stays
    const fs::path folder = fs::path(VELANO_BINARY_DIR) / "screenshots" / "admin";
    fs::create_directories(folder);
    dialog.show();
    dialog.grab().save(QString::fromStdString((folder / "patterns-parametry.png").string()));
}

// A new entry's thumbnail is made on a worker; the row and the entry follow.
TEST_F(PatternPagesTest, AddingAnEntryMakesItsRowOffTheUiThread)
{
    // SetUp made FRAMES1 and FRAMES2, so the new entry becomes FRAMES3, and its row is index 2.
    PatternListPage list(m_ui, m_form, nullptr);
    ASSERT_TRUE(loadList(list));
    QString added;
    QObject::connect(&list, &PatternListPage::entryAdded, [&](const QString &section) { added = section; });

    NewEntryParams params;
    params.size = PageChoice::Strip51x152;
    params.areas = 3;
    params.picture = "ramka.png";
    list.addEntry("FRAMES", params);
    EXPECT_TRUE(list.busy());
    // The wait panel and busy state appear as soon as addEntry returns, before the worker has
    // finished.
    EXPECT_FALSE(list.findChild<QWidget *>("PanelWait")->isHidden());
    ASSERT_TRUE(waitUntil([&] { return !added.isEmpty(); }));
    EXPECT_EQ(added, "FRAMES3");
    EXPECT_FALSE(list.busy());
    ASSERT_EQ(list.grid()->rowCount(), 3);
    EXPECT_EQ(list.currentSection(), "FRAMES3");
    EXPECT_FALSE(list.grid()->item(2, 3)->data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_TRUE(fs::exists(entryThumbnail({"FRAMES", 3})));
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
    // The rig gives the window a temporary home and records the message boxes it shows and the
    // answers it gives.
    testing::AdminWindowRig rig;
    admin::NewEntryParams params;
    params.areas = 2;
    params.size = admin::PageChoice::Strip51x152;
    params.picture = "pasek.png";
    fs::create_directories(rig.home.file("FRAMES"));
    // The overlay is the size of the 51 x 152 strip, and it is left fully transparent.
    QImage overlay(51, 152, QImage::Format_RGBA8888);
    overlay.fill(Qt::transparent);
    ASSERT_TRUE(overlay.save(QString::fromStdString(rig.home.file("FRAMES/pasek.png").string())));
    ASSERT_EQ(admin::AddEntry("FRAMES", params), "FRAMES1");
    rig.start("VelanoAdmin", "7259");
    ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    admin::PatternPages *pages = rig.window->patternPages();
    ASSERT_NE(pages, nullptr);
    // The list fills asynchronously after the pages appear, so the test waits for its single row.
    ASSERT_TRUE(rig.waitUntil([&] { return pages->listPage()->grid()->rowCount() == 1; }));

    rig.window->showPage("TntTabSheet1");
    ASSERT_TRUE(pages->detailPage()->hasEntry());
    EXPECT_EQ(pages->detailPage()->entry()->name.section(), "FRAMES1");
    // 204 x 608 is the 51 x 152 strip at 4 px per mm.
    EXPECT_EQ(pages->detailPage()->surface()->size(), QSize(204, 608));

    // An edited entry is stored when the window closes (the operator says Yes).
    ASSERT_EQ(pages->detailPage()->entry()->layout.selectedSlot(), 2); // the last area loaded
    pages->detailPage()->control<QSpinBox>("edLeft")->setValue(100);
    EXPECT_TRUE(rig.window->form().model().patternsChanged());
    rig.answers.answerYes(true);
    rig.window->close();
    // X1 is untouched at its 5, and only the selected area 2 moves.
    EXPECT_EQ(IniFile(resolvePath("config.ini")).find("FRAMES1", "X1"), "5");
    EXPECT_EQ(IniFile(resolvePath("config.ini")).find("FRAMES1", "X2"), "25"); // 100 px at 4 px/mm
    EXPECT_TRUE(rig.answers.sawBox("message75"));
}

// The window is built before the form knows its product: the sister product's list
// still shows its backgrounds and offers to add backgrounds and ID patterns.
TEST(PatternPagesInTheWindow, SisterProductListsItsBackgroundsAndOffersToAddThem)
{
    // The library is created under imaging::kBackgrounds instead of FRAMES, and the entry is added
    // there before the sister product starts.
    testing::AdminWindowRig rig;
    fs::create_directories(rig.home.file(imaging::kBackgrounds));
    QImage picture(152, 102, QImage::Format_RGB888);
    picture.fill(Qt::darkGreen);
    const fs::path file = rig.home.file(std::string(imaging::kBackgrounds) + "/tlo.jpg");
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    admin::NewEntryParams params;
    params.picture = "tlo.jpg";
    // With only the picture set, the first entry of the library takes the number 1.
    ASSERT_EQ(admin::AddEntry(imaging::kBackgrounds, params), std::string(imaging::kBackgrounds) + "1");
    rig.start("TomselAdmin", "7259");
    ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    admin::PatternListPage *list = rig.window->patternPages()->listPage();
    ASSERT_TRUE(rig.waitUntil([&] { return list->grid()->rowCount() == 1; }));
    EXPECT_EQ(list->currentSection(), std::string(imaging::kBackgrounds) + "1");
    // The two add buttons are checked only as not hidden.
    EXPECT_FALSE(list->findChild<QPushButton *>("ALButton28")->isHidden());
    EXPECT_FALSE(list->findChild<QPushButton *>("ALButton29")->isHidden());
}

// "Kopia" on the list: the copy takes the next number, opens on "Szczegóły" and gets its
// own row and thumbnail.
TEST(PatternPagesInTheWindow, KopiaOnTheListCopiesAndOpensTheEntry)
{
    testing::AdminWindowRig rig;
    fs::create_directories(rig.home.file("FRAMES"));
    QImage overlay(152, 102, QImage::Format_RGBA8888);
    overlay.fill(Qt::transparent);
    ASSERT_TRUE(overlay.save(QString::fromStdString(rig.home.file("FRAMES/ramka.png").string())));
    admin::NewEntryParams params;
    params.areas = 2;
    params.picture = "ramka.png";
    ASSERT_EQ(admin::AddEntry("FRAMES", params), "FRAMES1");
    rig.start("VelanoAdmin", "7259");
    ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    admin::PatternPages *pages = rig.window->patternPages();
    admin::PatternListPage *list = pages->listPage();
    ASSERT_TRUE(rig.waitUntil([&] { return list->grid()->rowCount() == 1 && !list->busy(); }));

    // The copy is made off the UI thread, so the test waits for the second row and for the list to
    // be idle.
    list->findChild<QPushButton *>("Button21_list")->click();
    ASSERT_TRUE(rig.waitUntil([&] { return list->grid()->rowCount() == 2 && !list->busy(); }));
    EXPECT_EQ(list->currentSection(), "FRAMES2");
    EXPECT_EQ(pages->detailPage()->entry()->name.section(), "FRAMES2");
    EXPECT_TRUE(pages->detailPage()->isVisible()); // "Szczegóły" is shown
    const IniDocument config = IniFile(resolvePath("config.ini")).load();
    // The copy's size, name and area keys must match the original, and the library's count in its
    // own section rises to 2.
    for (const char *key : {"W", "H", "name", "X2", "W2"})
        EXPECT_EQ(config.value("FRAMES2", key), config.value("FRAMES1", key)) << key;
    EXPECT_EQ(config.value("FRAMES", "count"), "2");
    EXPECT_TRUE(fs::exists(admin::entryThumbnail({"FRAMES", 2})));
}

// With no entry in any library "Szablon" still names the first frame, which does not
// exist: the details page opens nothing and writes nothing.
TEST(PatternPagesInTheWindow, EmptyLibraryOpensNoEntry)
{
    // The home is left empty, so no library holds an entry.
    testing::AdminWindowRig rig;
    rig.start("TomselAdmin", "7259");
    ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    admin::PatternPages *pages = rig.window->patternPages();
    ASSERT_TRUE(rig.waitUntil([&] { return !pages->listPage()->busy(); }));
    rig.window->showPage("TntTabSheet1");
    admin::PatternDetailPage *detail = pages->detailPage();
    EXPECT_FALSE(detail->hasEntry());

    // With no row, copy and delete are disabled.
    for (const char *name : {"Button21_list", "ALButton30"}) // nothing to copy or delete
        EXPECT_FALSE(pages->listPage()->findChild<QWidget *>(name)->isEnabled()) << name;
    auto *templates = detail->control<QComboBox>("ComboBox8");
    const int first = templates->findText("FRAMES1");
    ASSERT_GE(first, 0);
    templates->setCurrentIndex(first);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand.
    emit templates->activated(first);
    EXPECT_FALSE(detail->hasEntry());
    // With no entry, store, the button beside it, zoom and SpeedButton1 stay disabled, while
    // Button23 alone stays enabled.
    for (const char *name : {"Button20", "Button21", "Image21", "SpeedButton1"})
        EXPECT_FALSE(detail->control<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(detail->control<QWidget>("Button23")->isEnabled());
    // Saving with nothing open writes no section and shows no box.
    detail->save(true);
    EXPECT_FALSE(IniFile(resolvePath("config.ini")).load().hasSection("FRAMES1"));
    EXPECT_TRUE(rig.answers.boxes().empty());
}

TEST(PatternPagesInTheWindow, PomocOpensTheHelpTopicOfEachPage)
{
    testing::AdminWindowRig rig;
    rig.start("VelanoAdmin", "7259");
    ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    admin::PatternPages *pages = rig.window->patternPages();
    // The help text is read from the window's own browser each time, so it reflects the latest
    // click.
    const auto shown = [&] { return rig.window->helpWindow()->browser()->toPlainText(); };
    pages->listPage()->findChild<QPushButton *>("ALButton11")->click();
    const std::string list = rig.window->form().helpPath("ALButton11");
    // The help path is taken from the form, not written into the test, so the test follows
    // whatever path the form gives.
    EXPECT_TRUE(shown().contains(QString::fromStdString(list))) << shown().toStdString(); // not copied here
    pages->detailPage()->control<QPushButton>("ALButton12")->click();
    const std::string detail = rig.window->form().helpPath("ALButton12");
    EXPECT_TRUE(shown().contains(QString::fromStdString(detail))) << shown().toStdString();
    EXPECT_NE(list, detail);
    EXPECT_TRUE(rig.opened.empty()); // the admin's own help window, not the desktop's browser
}

// Pictures of "Tła i Ramki" in the window at 1280 x 800: the list, and a four-area frame
// with a caption, a logo and the signature area at both preview scales.
TEST(PatternPagesInTheWindow, Screenshots)
{
    testing::AdminWindowRig rig;
    const fs::path folder = fs::path(VELANO_BINARY_DIR) / "screenshots" / "admin";
    fs::create_directories(folder);
    fs::create_directories(rig.home.file("FRAMES"));
    fs::create_directories(rig.home.file("PATTERNS"));

    // A cream frame with a hole for each of four photos and a band for the caption.
    const QRectF holes[] = {{6, 6, 68, 36}, {78, 6, 68, 36}, {6, 46, 68, 36}, {78, 46, 68, 36}};
    // The frame is drawn at 10 px per mm, so each hole is scaled by 10.
    QImage frame(1520, 1020, QImage::Format_ARGB32);
    frame.fill(QColor(246, 238, 222));
    {
        // The painter lives in its own block so it finishes painting before the image is saved.
        QPainter p(&frame);
        p.setPen(QPen(QColor(176, 141, 87), 12));
        p.drawRect(frame.rect().adjusted(10, 10, -10, -10));
        // Clear mode makes the filled holes fully transparent instead of blending them over the
        // cream.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRectF &hole : holes)
            p.fillRect(QRectF(hole.x() * 10, hole.y() * 10, hole.width() * 10, hole.height() * 10), Qt::transparent);
    }
    ASSERT_TRUE(frame.save(QString::fromStdString(rig.home.file("FRAMES/kremowa.png").string())));
    QImage logo(400, 140, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setBrush(QColor(40, 70, 140));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(logo.rect(), 30, 30);
        p.setPen(Qt::white);
        QFont font;
        font.setPixelSize(80);
        font.setBold(true);
        p.setFont(font);
        p.drawText(logo.rect(), Qt::AlignCenter, "LOGO");
    }
    ASSERT_TRUE(logo.save(QString::fromStdString(rig.home.file("PATTERNS/logo.png").string())));

    admin::NewEntryParams params;
    params.areas = 4;
    params.picture = "kremowa.png";
    ASSERT_EQ(admin::AddEntry("FRAMES", params), "FRAMES1");
    // The holes are written as the entry's X/Y/W/H keys, truncated to integers, so the areas line
    // up with the transparent holes.
    IniFile(resolvePath("config.ini")).update([&](IniDocument &doc) {
        for (int k = 1; k <= 4; ++k) {
            const std::string n = std::to_string(k);
            const QRectF &hole = holes[k - 1];
            doc.setValue("FRAMES1", "X" + n, std::to_string(static_cast<int>(hole.x())));
            doc.setValue("FRAMES1", "Y" + n, std::to_string(static_cast<int>(hole.y())));
            doc.setValue("FRAMES1", "W" + n, std::to_string(static_cast<int>(hole.width())));
            doc.setValue("FRAMES1", "H" + n, std::to_string(static_cast<int>(hole.height())));
        }
        const std::pair<const char *, const char *> keys[] = {{"opis", "Wesele, cztery zdjęcia"},
                                                              {"LTXT", "Ania i Tomek#1314.12.2026"},
                                                              {"LX", "84"},
                                                              {"LY", "8"},
                                                              {"LS", "5"},
                                                              {"LC", "5592405"},
                                                              {"LF", "DejaVu Serif"},
                                                              {"LLOGO", "logo.png"},
                                                              {"LLX", "118"},
                                                              {"LLY", "86"},
                                                              {"LLW", "28"},
                                                              {"LLH", "10"},
                                                              {"write_fotoo", "1"},
                                                              {"PPX", "68"},
                                                              {"PPLY", "84"},
                                                              {"PPW", "40"},
                                                              {"PPH", "15"},
                                                              {"colorpen", "16711680"},
                                                              {"sizepen", "3"}};
        for (const auto &[key, value] : keys)
            doc.setValue("FRAMES1", key, value);
    });
    fs::remove(admin::entryThumbnail({"FRAMES", 1})); // made again at load for the layout above
    // The second entry reuses kremowa.png but is a three-area strip.
    params.size = admin::PageChoice::Strip51x152;
    params.areas = 3;
    ASSERT_EQ(admin::AddEntry("FRAMES", params), "FRAMES2");

    rig.start("VelanoAdmin", "7259");
    ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
    admin::PatternPages *pages = rig.window->patternPages();
    ASSERT_TRUE(
        rig.waitUntil([&] { return pages->listPage()->grid()->rowCount() == 2 && !pages->listPage()->busy(); }));
    // A few event rounds let pending layout and paint events run before the window is grabbed.
    const auto save = [&](const char *name) {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const fs::path file = folder / name;
        EXPECT_TRUE(rig.window->grab().save(QString::fromStdString(file.string()))) << file;
    };
    rig.window->showPage("TntTabSheet2");
    save("patterns-list.png");

    rig.window->showPage("TntTabSheet1");
    admin::PatternDetailPage *detail = pages->detailPage();
    ASSERT_TRUE(detail->hasEntry());
    // The four-area frame opens at 4 px per mm, 608 x 408, and Image21 switches it to 10 px per
    // mm, 1520 x 1020.
    EXPECT_EQ(detail->surface()->size(), QSize(608, 408));
    save("patterns-design-scale4.png");
    detail->control<QPushButton>("Image21")->click();
    EXPECT_EQ(detail->surface()->size(), QSize(1520, 1020));
    save("patterns-design-scale10.png");
    // Nothing was edited, so neither the zoom nor the page changes raise a question.
    EXPECT_TRUE(rig.answers.boxes().empty());
}

} // namespace
} // namespace velano

namespace velano {
namespace {
namespace fs = std::filesystem;

// A settings window with one frame entry shown on "Szczegóły".
class PatternWindowTest : public ::testing::Test {
protected:
    // SetUp builds a home with one single-area frame, starts the admin window and shows the
    // details page. Each test then starts with FRAMES1 open.
    void SetUp() override
    {
        admin::NewEntryParams params;
        params.areas = 1;
        params.picture = "ramka.png";
        fs::create_directories(rig.home.file("FRAMES"));
        QImage overlay(152, 102, QImage::Format_RGBA8888);
        overlay.fill(Qt::transparent);
        ASSERT_TRUE(overlay.save(QString::fromStdString(rig.home.file("FRAMES/ramka.png").string())));
        ASSERT_EQ(admin::AddEntry("FRAMES", params), "FRAMES1");
        rig.start("VelanoAdmin", "7259");
        ASSERT_TRUE(rig.waitUntil([&] { return rig.pagesShown(); }));
        rig.window->showPage("TntTabSheet1");
        ASSERT_TRUE(detail()->hasEntry());
    }
    // The page is looked up through the window on every call, not kept in a member.
    admin::PatternDetailPage *detail() const { return rig.window->patternPages()->detailPage(); }

    testing::AdminWindowRig rig;
};

// A copy the file system refuses (here a folder stands where the picture would go) is
// told with its reason; the window stays and keeps working.
TEST_F(PatternWindowTest, AFailedCopyShowsTheReasonAndTheWindowStays)
{
    const fs::path chosen = rig.home.root() / "tlo.jpg";
    std::ofstream(chosen, std::ios::binary) << imaging::encodeJpeg(imaging::Image::rgb(8, 8));
    // A folder is made at the place the copied picture would go, so the copy into FRAMES fails.
    fs::create_directories(rig.home.file("FRAMES/tlo.jpg"));
    detail()->chooseFrameBackground(QString::fromStdString(chosen.string()));
    // The failure is reported asynchronously as a guardedError box.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.answers.sawBox("guardedError"); }));
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_FALSE(detail()->busy());
    // The box text must name the picture that failed.
    EXPECT_NE(rig.answers.boxes().back().text.indexOf("tlo.jpg"), -1) << rig.answers.boxes().back().text.toStdString();
    EXPECT_TRUE(detail()->entry()->background.empty());

    // The same for a logo that is no picture at all.
    const fs::path notAPicture = rig.home.root() / "logo.gif";
    // The file starts like a GIF but holds nothing more, so it cannot be read as a picture.
    std::ofstream(notAPicture) << "GIF89a, but nothing more";
    detail()->chooseLogo(QString::fromStdString(notAPicture.string()));
    // The second box is the report about the logo. The entry keeps no logo, and the window stays
    // open.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.answers.boxes().size() == 2; }));
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_TRUE(detail()->entry()->logo.file.empty());
}

// "Zamknij" on "Lista" closes the window, as on every settings page.
TEST_F(PatternWindowTest, ZamknijOnTheListClosesTheWindow)
{
    rig.window->showPage("TntTabSheet2");
    // ALButton1 is the list page's close button. The window closes through the event loop, so the
    // test waits for it to hide.
    rig.window->patternPages()->listPage()->findChild<QPushButton *>("ALButton1")->click();
    EXPECT_TRUE(rig.waitUntil([&] { return !rig.window->isVisible(); }));
}

} // namespace
} // namespace velano
