/*
 * Edits the text styles of each language folder (font, colour, size and kind for every style row)
 * together with a character set, and shows a live preview per row. A folder's styles are loaded
 * from disk the first time it is shown and kept in m_loaded. When the operator switches folder,
 * changed styles are parked in m_edited, so edits to several folders survive until save() writes
 * them all. m_showing keeps the page's own filling of its widgets from counting as an edit. A
 * translations box, hidden until asked for, reads and stores one key's translation for the current
 * folder and character set.
 */
#include "text_styles_page.h"

#include "pattern_qt.h"
#include "text.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velano::admin {
namespace {

std::string fromQt(const QString &text)
{
    return text.toStdString();
}

int windowsColorOf(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Lists of names and the swatch buttons carry no caption to translate.
template <typename W> W *named(W *widget, const QString &name, int tag = 0)
{
    // A tag of 0 sets no property at all.
    widget->setObjectName(name);
    if (tag)
        widget->setProperty("tag", tag);
    return widget;
}

QStringList qtList(const std::vector<std::string> &items)
{
    QStringList list;
    for (const std::string &item : items)
        list << toQt(item);
    return list;
}

void showSwatch(QPushButton *button, int windowsColor)
{
    // The colour is shown as a style-sheet background, using the #rrggbb name of the Windows
    // colour.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #808080; }")
                              .arg(windowsColour(windowsColor).name()));
}

// The previews show the styles at one size, so five fit beside each other.
constexpr int kPreviewPointSize = 22;

} // namespace

StylePreview::StylePreview(QWidget *parent) : QLabel(parent)
{
    setMinimumSize(220, 44);
    setFrameShape(QFrame::StyledPanel);
    // A mid grey, so the light and dark edges of the lowered and raised styles show.
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(0xd8, 0xdc, 0xe2));
    setPalette(shade);
    // Without auto-fill the palette's grey would not be painted behind the text.
    setAutoFillBackground(true);
}

void StylePreview::setStyle(const TextStyle &style)
{
    // The preview always uses kPreviewPointSize, so the "Rozmiar" value does not change the
    // preview.
    QFont shown(toQt(style.fontName));
    shown.setPointSize(kPreviewPointSize);
    setFont(shown);
    m_color = windowsColour(style.color);
    m_kind = style.style;
    update();
}

void StylePreview::paintEvent(QPaintEvent *event)
{
    // The frame only: QLabel's own text painting is skipped, the text is drawn below in the style.
    QFrame::paintEvent(event); // NOLINT(bugprone-parent-virtual-call)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // The text is elided to the width less 6 pixels on each side, matching the x origin of 6.
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, width() - 12);
    // The baseline centres the text vertically; for example, with a height of 44, ascent 20 and
    // descent 5, it lies at 29.5.
    const QPointF origin(6, (height() + metrics.ascent() - metrics.descent()) / 2.0);
    const auto draw = [&](const QPointF &offset, const QColor &color) {
        painter.setPen(color);
        painter.drawText(origin + offset, shown);
    };
    switch (m_kind) {
    // Draw order matters: the two offset copies are covered by the text in its colour, leaving
    // only their edges visible.
    case 1: // lowered: lit from below
        draw({-1, -1}, QColor(60, 60, 60));
        draw({1, 1}, Qt::white);
        draw({0, 0}, m_color);
        break;
    // The outline is a 1.5-pixel stroke of the glyph path, with no fill.
    case 2: { // outline
        QPainterPath path;
        path.addText(origin, font(), shown);
        painter.strokePath(path, QPen(m_color, 1.5));
        break;
    }
    case 3: // raised: lit from above
        draw({2, 2}, QColor(40, 40, 40));
        draw({-1, -1}, Qt::white);
        draw({0, 0}, m_color);
        break;
    // Kind 0 and any unknown value are drawn as plain text.
    default:
        draw({0, 0}, m_color);
    }
}

TextStylesPage::TextStylesPage(QWidget *parent) : QWidget(parent)
{
    // The page stays disabled until showLanguage gets a folder, and the translations box stays
    // hidden until setTranslationsShown(true).
    setObjectName("TextStylesPage");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildStyles());
    m_translations = buildTranslations();
    layout->addWidget(m_translations);
    layout->addStretch(1);
    m_translations->hide();
    setEnabled(false);
}

QWidget *TextStylesPage::buildStyles()
{
    auto *box = named(new QGroupBox(toQt("Style napisów"), this), "GroupBoxStyles");
    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(10);
    const char *heads[] = {"Czcionka", "Kolor", "Rozmiar", "Styl", "Podgląd"};
    const char *headNames[] = {"LabelFontHead", "LabelColorHead", "LabelSizeHead", "LabelStyleHead",
                               "LabelPreviewHead"};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(named(new QLabel(toQt(heads[c]), box), headNames[c]), 0, c + 1);
    // The installed families are read once and shared by every row's font list.
    QStringList families = QFontDatabase::families();
    for (int n = 0; n < kTextStyleCount; ++n) {
        const QString number = QString::number(n + 1);
        const int row = n + 1;
        grid->addWidget(named(new QLabel(toQt(textStyleNames()[n]), box), "LabelStyle" + number), row, 0);
        // The list is editable with NoInsert, so a family the system lacks can be typed without
        // being added to the list.
        m_fonts[n] = named(new QComboBox(box), "FontName" + number, 99);
        m_fonts[n]->setEditable(true);
        m_fonts[n]->setInsertPolicy(QComboBox::NoInsert);
        m_fonts[n]->addItems(families);
        m_fonts[n]->setMinimumWidth(200);
        grid->addWidget(m_fonts[n], row, 1);
        m_colors[n] = named(new QPushButton(box), "Color" + number, 99);
        m_colors[n]->setFixedSize(48, 24);
        grid->addWidget(m_colors[n], row, 2);
        m_sizes[n] = named(new QSpinBox(box), "Size" + number);
        m_sizes[n]->setRange(1, 999);
        grid->addWidget(m_sizes[n], row, 3);
        m_kinds[n] = named(new QComboBox(box), "Style" + number);
        m_kinds[n]->addItems(qtList(textStyleKinds()));
        grid->addWidget(m_kinds[n], row, 4);
        m_previews[n] = named(new StylePreview(box), "Preview" + number, 2); // shows the sample, never a caption
        grid->addWidget(m_previews[n], row, 5);

        // Fonts and sizes report programmatic changes too, which m_showing filters out; kinds
        // react only to the operator's choice (activated).
        connect(m_fonts[n], &QComboBox::currentTextChanged, this, [this] { stylesEdited(); });
        connect(m_sizes[n], &QSpinBox::valueChanged, this, [this] { stylesEdited(); });
        connect(m_kinds[n], &QComboBox::activated, this, [this] { stylesEdited(); });
        // The colour lives in m_colorValues, not in the button, so styles() reads it from there; a
        // cancelled dialog leaves it unchanged.
        connect(m_colors[n], &QPushButton::clicked, this, [this, n] {
            const QColor chosen = QColorDialog::getColor(windowsColour(m_colorValues[n]), this);
            if (!chosen.isValid())
                return;
            m_colorValues[n] = windowsColorOf(chosen);
            showSwatch(m_colors[n], m_colorValues[n]);
            stylesEdited();
        });
    }
    grid->setColumnStretch(5, 1);

    auto *row = new QHBoxLayout;
    row->addWidget(named(new QLabel(toQt("Strona kodowa"), box), "LabelCharset"));
    row->addSpacing(8);
    m_charset = named(new QComboBox(box), "ComboBox7");
    m_charset->addItems(qtList(charsetNames()));
    row->addWidget(m_charset);
    row->addSpacing(20);
    auto *test = named(new QPushButton("Test", box), "ALButton4");
    row->addWidget(test);
    row->addStretch(1);
    // The character set row spans all six columns under the style rows.
    grid->addLayout(row, kTextStyleCount + 1, 0, 1, 6);

    // Only an operator choice reaches here; the new index is passed on to charsetChosen.
    connect(m_charset, &QComboBox::activated, this, [this](int index) {
        applyCharset();
        stylesEdited();
        emit charsetChosen(index);
    });
    connect(test, &QPushButton::clicked, this, &TextStylesPage::testRequested);
    return box;
}

QGroupBox *TextStylesPage::buildTranslations()
{
    auto *box = named(new QGroupBox(toQt("Tłumaczenia"), this), "GroupBoxTrans");
    auto *grid = new QGridLayout(box);
    grid->addWidget(named(new QLabel(toQt("Tekst"), box), "LabelKeyHead"), 0, 0);
    m_keys = named(new QComboBox(box), "ComboBox10", 99);
    // The list order follows translationKeys(), whose indices showTranslationKey and
    // saveTranslation use.
    for (const TranslationKey &key : translationKeys())
        m_keys->addItem(toQt(key.key));
    grid->addWidget(m_keys, 0, 1);
    grid->addWidget(named(new QLabel(toQt("Tekst wzorcowy:"), box), "LabelReferenceHead"), 1, 0);
    m_reference = named(new QLabel(box), "Label84", 2);
    grid->addWidget(m_reference, 1, 1, 1, 2);
    grid->addWidget(named(new QLabel(toQt("Tłumaczenie:"), box), "LabelTranslationHead"), 2, 0);
    m_translation = named(new QLineEdit(box), "TntEdit1");
    grid->addWidget(m_translation, 2, 1);
    auto *store = named(new QPushButton(toQt("Zapisz"), box), "Button26");
    grid->addWidget(store, 2, 2);
    grid->addWidget(named(new QLabel(toQt("Zapisano:"), box), "LabelStoredHead"), 3, 0);
    m_stored = named(new QLabel(box), "LabelTrans", 2);
    grid->addWidget(m_stored, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(m_keys, &QComboBox::activated, this, [this] { showTranslationKey(); });
    connect(store, &QPushButton::clicked, this, [this] { saveTranslation(); });
    return box;
}

void TextStylesPage::showLanguage(const std::string &folder)
{
    // Before leaving a folder, the shown styles are compared with what was loaded for it. If they
    // differ, they are parked; if they match, any parked copy is dropped, so a folder edited back
    // to its saved state is not written.
    if (!m_folder.empty()) {
        const TextStyles shown = styles();
        if (m_loaded.count(m_folder) && !(shown == m_loaded[m_folder]))
            m_edited[m_folder] = shown;
        else
            m_edited.erase(m_folder);
    }
    m_folder = folder;
    // An empty folder disables the page and leaves the old values visible.
    setEnabled(!folder.empty());
    if (folder.empty())
        return;
    // Parked edits take precedence over the file, and m_loaded keeps the values first read.
    auto edited = m_edited.find(folder);
    if (edited != m_edited.end()) {
        showStyles(edited->second);
    } else {
        m_loaded[folder] = loadTextStyles(folder);
        showStyles(m_loaded[folder]);
    }
    showTranslationKey();
}

void TextStylesPage::showStyles(const TextStyles &styles)
{
    // While m_showing is set, the signals fired by the setters below return early in stylesEdited,
    // so filling the widgets emits no edited().
    m_showing = true;
    for (int n = 0; n < kTextStyleCount; ++n) {
        const TextStyle &style = styles.styles[n];
        m_fonts[n]->setEditText(toQt(style.fontName));
        m_colorValues[n] = style.color;
        showSwatch(m_colors[n], style.color);
        m_sizes[n]->setValue(style.size);
        m_kinds[n]->setCurrentIndex(style.style);
        m_previews[n]->setStyle(style);
    }
    m_charset->setCurrentIndex(styles.charsetIndex);
    // This runs after the loop, so the translation field takes the new first style's font.
    applyCharset();
    m_showing = false;
}

TextStyles TextStylesPage::styles() const
{
    TextStyles result;
    for (int n = 0; n < kTextStyleCount; ++n) {
        TextStyle &style = result.styles[n];
        style.fontName = fromQt(m_fonts[n]->currentText());
        style.color = m_colorValues[n];
        style.size = m_sizes[n]->value();
        style.style = m_kinds[n]->currentIndex();
    }
    result.charsetIndex = m_charset->currentIndex();
    return result;
}

void TextStylesPage::stylesEdited()
{
    // The previews are rebuilt from the widgets' current values.
    if (m_showing)
        return;
    const TextStyles shown = styles();
    for (int n = 0; n < kTextStyleCount; ++n)
        m_previews[n]->setStyle(shown.styles[n]);
    applyCharset();
    emit edited();
}

void TextStylesPage::applyCharset()
{
    // Fonts are Unicode here: the character set chooses the code page of the stored
    // translations; the translation field shows the font of the first style.
    QFont font = m_translation->font();
    font.setFamily(m_fonts[0]->currentText());
    m_translation->setFont(font);
    m_stored->setFont(font);
}

// The current folder is always written, even if unchanged. Every parked folder is written too, and
// m_loaded takes the saved values so that later comparisons are against them. erase returns the
// next iterator.
void TextStylesPage::save()
{
    if (m_folder.empty())
        return;
    m_edited[m_folder] = styles();
    for (auto it = m_edited.begin(); it != m_edited.end();) {
        saveTextStyles(it->first, it->second);
        m_loaded[it->first] = it->second;
        it = m_edited.erase(it);
    }
}

void TextStylesPage::showSample(const QString &sample, int adminCharset)
{
    // The sample is sent through the admin character set's code page and back, so the previews
    // show what that code page keeps of it.
    const int codePage = codePageOfCharset(adminCharset);
    const QString shown = toQt(fromCodePage(toCodePage(fromQt(sample), codePage), codePage));
    for (StylePreview *preview : m_previews)
        preview->setText(shown);
}

void TextStylesPage::setTranslationsShown(bool shown)
{
    m_translations->setVisible(shown);
}

void TextStylesPage::showTranslationKey()
{
    const int index = m_keys->currentIndex();
    // With no key selected or no folder shown, nothing is done.
    if (index < 0 || m_folder.empty())
        return;
    const TranslationKey &key = translationKeys()[index];
    m_reference->setText(toQt(key.reference));
    // The stored text is read in the page's chosen character set, not the admin one.
    m_stored->setText(toQt(storedTranslation(m_folder, key.key, m_charset->currentIndex())));
}

void TextStylesPage::saveTranslation()
{
    const int index = m_keys->currentIndex();
    if (index < 0 || m_folder.empty())
        return;
    try {
        // The admin:: qualification calls the free function, which this member function's name
        // would otherwise hide. The text it returns is what is shown as stored.
        const std::string stored = admin::saveTranslation(m_folder, translationKeys()[index].key,
                                                          fromQt(m_translation->text()), m_charset->currentIndex());
        m_stored->setText(toQt(stored));
    } catch (const std::exception &error) {
        // A failure is shown in a warning box titled with the window's title, and the stored label
        // keeps its old text.
        QMessageBox::warning(this, window()->windowTitle(), toQt(error.what()));
    }
}

} // namespace velano::admin
