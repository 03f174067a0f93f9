/*
 * Shows an entry's design page as a fixed-size widget and keeps child widgets for its areas and
 * overlays in step with the entry. showEntry sizes the surface from the layout and loads the
 * background and overlay pictures from the entry's library folder, then calls syncAreas and
 * showOverlays. With no entry it shows a grey note instead. The area shapes are kept in m_shapes
 * by slot and deleted here, either when their slot leaves the layout or when another entry is
 * shown. The entry pointer is used until the next showEntry.
 */
#include "design_surface.h"

#include "area_shape.h"
#include "paths.h"
#include "pattern_qt.h"
#include "text_draw.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace velano::admin {

namespace {

// An empty name gives a null pixmap without touching the disk, and a file that fails to load also
// gives a null pixmap, which paintEvent skips.
QPixmap picture(const std::string &folder, const std::string &name)
{
    if (name.empty())
        return {};
    return QPixmap(toQt(resolvePathUnder(folder, name).string()));
}

} // namespace

DesignSurface::DesignSurface(QWidget *parent) : QWidget(parent)
{
    setObjectName("PanelImage");
    m_caption = new QLabel(this);
    m_caption->setObjectName("labtxtshow");
    m_logo = new QLabel(this);
    m_logo->setObjectName("llogoimg");
    m_logo->setScaledContents(true);
    m_code = new QLabel(QStringLiteral("CODE"), this);
    m_code->setObjectName("labcode");
    m_signature = new QFrame(this);
    m_signature->setObjectName("BevelPodpis");
    m_signature->setFrameShape(QFrame::Box);
    auto *caption = new QLabel(QStringLiteral("Podpis"), m_signature);
    caption->move(4, 2);
    m_signatureLine = new QFrame(m_signature);
    m_signatureLine->setObjectName("podpislinia");
    // The overlays stay hidden until showOverlays sets their visibility from an entry.
    for (QWidget *w : std::initializer_list<QWidget *>{m_caption, m_logo, m_code, m_signature})
        w->hide();
    m_note = new QLabel(QStringLiteral("Brak wzoru do edycji. Nowy wzór dodasz na stronie „Lista”."), this);
    m_note->setObjectName("labNoEntry");
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setStyleSheet("color: #606060;");
}

void DesignSurface::showEntry(EditorEntry *entry)
{
    m_entry = entry;
    // The shapes belong to the previous entry's layout, so every one is freed before the new
    // pointer is used; syncAreas then builds fresh ones.
    for (auto &[slot, shape] : m_shapes)
        delete shape;
    m_shapes.clear();
    if (!entry) {
        m_background = m_overlay = QPixmap();
        for (QWidget *w : std::initializer_list<QWidget *>{m_caption, m_logo, m_code, m_signature})
            w->hide();
        // Without an entry the surface is a fixed 520 by 140, and the note fills it minus a
        // 16-pixel margin.
        setFixedSize(520, 140);
        m_note->setGeometry(rect().adjusted(16, 16, -16, -16));
        m_note->show();
        update();
        return;
    }
    m_note->hide();
    const LayoutModel &layout = entry->layout;
    setFixedSize(layout.surfaceWidth(), layout.surfaceHeight());
    const std::string folder = libraryFolder(entry->name.prefix);
    m_background = picture(folder, entry->background);
    m_overlay = picture(folder, entry->picture);
    syncAreas();
    showOverlays();
    update();
}

TMyShape *DesignSurface::shape(int slot) const
{
    const auto it = m_shapes.find(slot);
    return it == m_shapes.end() ? nullptr : it->second;
}

void DesignSurface::syncAreas()
{
    if (!m_entry)
        return;
    LayoutModel &layout = m_entry->layout;
    // Shapes whose slot no longer exists are removed first and shapes for new slots are made next,
    // so a slot that stays keeps its shape object across calls.
    for (auto it = m_shapes.begin(); it != m_shapes.end();) {
        if (!layout.areas().count(it->first)) {
            delete it->second;
            it = m_shapes.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto &[slot, area] : layout.areas())
        if (!m_shapes.count(slot)) {
            auto *shape = new TMyShape(layout, slot, this);
            // Any change to one shape repaints every shape before areaChanged goes out.
            connect(shape, &TMyShape::changed, this, [this] {
                for (auto &[s, other] : m_shapes)
                    other->update();
                emit areaChanged();
            });
            m_shapes[slot] = shape;
        }
    // Raising in zOrder order leaves the last slot on top. Slots in zOrder that have no shape are
    // skipped.
    for (int slot : layout.zOrder())
        if (TMyShape *s = shape(slot)) {
            s->sync();
            s->raise();
        }
    // The overlays stay above the areas.
    for (QWidget *w : std::initializer_list<QWidget *>{m_caption, m_logo, m_code, m_signature})
        w->raise();
}

void DesignSurface::showOverlays()
{
    if (!m_entry)
        return;
    const CaptionOverlay &cap = m_entry->caption;
    m_caption->setVisible(!cap.text.empty());
    // A literal #13 in the caption text becomes a line break.
    m_caption->setText(toQt(cap.text).replace(QStringLiteral("#13"), QStringLiteral("\n")));
    QFont font(toQt(cap.font));
    // The booth and the thumbnails take the size as points drawn at 96 pixels per inch, so
    // the letters come out a third larger than the size in millimetres: shown so here too.
    font.setPixelSize(std::max(imaging::pointsToPixels(cap.size), 1));
    m_caption->setFont(font);
    m_caption->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(windowsColour(cap.colour).name()));
    m_caption->adjustSize();
    m_caption->move(cap.left, cap.top);

    const LogoOverlay &logo = m_entry->logo;
    m_logo->setVisible(!logo.file.empty());
    if (!logo.file.empty())
        m_logo->setPixmap(picture(resolvePath("PATTERNS").string(), logo.file));
    // The geometry is set even while the logo is hidden, and the label stretches the picture to
    // that box.
    m_logo->setGeometry(logo.left, logo.top, logo.width, logo.height);

    const CodeOverlay &code = m_entry->code;
    m_code->setVisible(code.show);
    QFont codeFont(toQt(code.font));
    // The code size is used directly as pixels, without the points conversion the caption gets;
    // sizes below 1 become 1.
    codeFont.setPixelSize(std::max(code.size, 1));
    m_code->setFont(codeFont);
    m_code->setStyleSheet(QStringLiteral("color: %1;").arg(windowsColour(code.colour).name()));
    m_code->adjustSize();
    m_code->move(code.left, code.top);

    const SignatureOverlay &sig = m_entry->signature;
    m_signature->setVisible(sig.show);
    m_signature->setGeometry(sig.left, sig.top, sig.width, sig.height);
    m_signature->setStyleSheet(QStringLiteral("color: %1;").arg(windowsColour(sig.colour).name()));
    const int pen = std::max(sig.penSize, 1);
    // The line starts 8 pixels in, at half the panel's height. Its thickness is the pen size and
    // its length is the pen plus 65, so pen 3 gives a 68 by 3 bar.
    m_signatureLine->setGeometry(8, sig.height / 2, pen + 65, pen);
    m_signatureLine->setStyleSheet(QStringLiteral("background: %1;").arg(windowsColour(sig.colour).name()));
}

void DesignSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_entry) {
        painter.fillRect(rect(), QColor(0xf4, 0xf4, 0xf4)); // behind the note
        return;
    }
    painter.fillRect(rect(), Qt::white);
    // Both pictures are stretched over the whole surface, with the overlay drawn above the
    // background.
    if (!m_background.isNull())
        painter.drawPixmap(rect(), m_background);
    if (!m_overlay.isNull())
        painter.drawPixmap(rect(), m_overlay);
    painter.setPen(Qt::gray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace velano::admin
